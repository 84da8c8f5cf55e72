// A project's own settings: .polytag.json in the workspace's folder, read
// by the server itself so that they travel with the project.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

inline constexpr char project_file_name[] = ".polytag.json";

struct ProjectFile {
  nlohmann::json layer;  // null when the file is absent or cannot be used
  std::string warning;   // "polytag: PATH:LINE:COLUMN: what is wrong; ..." or empty
};

// The file at `path` with the text read from it, or the reason it could
// not be read in `problem`.
ProjectFile read_project(const std::string& path, const std::string& text,
                         const std::string& problem);
