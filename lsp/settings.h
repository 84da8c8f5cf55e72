// What a user or a project chooses: the notation, warnings turned off, a
// severity per warning or error name, and the languages read as pages.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/polytag.h"

// The protocol's severities: 1 error, 2 warning, 3 information, 4 hint.
struct Settings {
  polytag::NotationKind notation = polytag::NotationKind::standard;
  std::set<std::string> off;            // warning names, as -Wno-NAME takes them
  std::map<std::string, int> severity;  // by warning name or error kind
  // "text" is plain text as Neovim and Emacs name it.
  std::set<std::string> page_languages{"html", "plaintext", "text"};
  std::set<std::string> markdown_languages{"markdown"};
};

// `layer` over `base`: what it names replaces what base says. Throws
// SettingsError, naming the key, for a value of the wrong type or an
// unknown name.
struct SettingsError {
  std::string key, problem;
};
Settings with_layer(Settings base, const nlohmann::json& layer);
