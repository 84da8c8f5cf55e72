/*
 * Checks the text of a project's settings file and gives back either its JSON or one warning that
 * says where the fault is. The checks run from the file to its contents: whether it could be read,
 * whether it is JSON, whether it is an object, and whether the settings accept it. The first that
 * fails ends the reading with a null layer.
 */
#include "lsp/project_file.h"

#include "engine/polytag.h"
#include "lsp/positions.h"
#include "lsp/settings.h"

using nlohmann::json;

namespace {

// Line and column (in characters, from 1) of byte `offset`.
std::string line_and_column_at(const std::string& text, std::size_t offset) {
  LineIndex lines(text);
  offset = std::min(offset, text.size());
  std::size_t line = lines.line_of(offset);
  std::string_view bytes = lines.line(text, line);
  std::int64_t column =
      polytag::convert_column(bytes, static_cast<std::int64_t>(offset - lines.start(line)) + 1,
                              polytag::ColumnUnit::byte, polytag::ColumnUnit::character);
  return std::to_string(line + 1) + ":" + std::to_string(column);
}

std::string warning(const std::string& path, const std::string& place, const std::string& what) {
  return "polytag: " + path + ":" + place + ": " + what + "; the defaults are kept";
}

// nlohmann's words after its own prefix and place.
std::string reason(const json::parse_error& e) {
  std::string what = e.what();
  std::size_t column = what.find("column ");
  std::size_t colon = what.find(": ", column == what.npos ? 0 : column);
  return colon == what.npos ? what : what.substr(colon + 2);
}

// Where a key that settings refused stands: its last name's first quoted
// occurrence, or the start.
std::size_t key_offset(const std::string& text, const std::string& key) {
  // For a key "a.b" this looks for "b" in its quotes; a key without a dot is taken whole.
  std::string last = key.substr(key.rfind('.') == key.npos ? 0 : key.rfind('.') + 1);
  std::size_t at = text.find("\"" + last + "\"");
  return at == text.npos ? 0 : at;
}

}  // namespace

ProjectFile read_project(const std::string& path, const std::string& text,
                         const std::string& problem) {
  if (!problem.empty()) return {nullptr, warning(path, "1:1", "cannot be read: " + problem)};
  json layer;
  try {
    layer = json::parse(text);
  } catch (const json::parse_error& e) {
    // The parser counts bytes from 1, and offsets here count from 0.
    std::size_t at = e.byte > 0 ? e.byte - 1 : 0;
    return {nullptr, warning(path, line_and_column_at(text, at), reason(e))};
  }
  if (!layer.is_object())
    return {nullptr, warning(path, "1:1", "the settings are one JSON object")};
  try {
    // Called for its exception alone: the merged settings are dropped, and the caller gets the
    // layer as it was written.
    with_layer(Settings{}, layer);
  } catch (const SettingsError& e) {
    return {nullptr, warning(path, line_and_column_at(text, key_offset(text, e.key)), e.message)};
  }
  return {layer, {}};
}
