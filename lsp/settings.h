// What a user or a project chooses: the engine's options by the names of
// its table (the notation), warnings turned off, a severity per warning or
// error name, and the languages read as pages or as Markdown.
#pragma once

#include <map>
#include <set>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/polytag.h"

// The protocol's severities: 1 error, 2 warning, 3 information, 4 hint.
struct Settings {
  polytag::Options engine;              // its notation is the one the check reads
  std::set<std::string> off;            // warning names, as -Wno-NAME takes them
  std::map<std::string, int> severity;  // by warning name or error kind
  // "text" is plain text as Neovim and Emacs name it.
  std::set<std::string> page_languages{"html", "plaintext", "text"};
  std::set<std::string> markdown_languages{"markdown"};
};

// A setting that cannot be used: the key it stands under, and what is wrong,
// in the words of the engine's option table where the option is one of it.
struct SettingsError {
  std::string key, message;
};

// `layer` over `base`: what it names replaces what base says. Throws
// SettingsError for a value of the wrong type or a name it does not take.
Settings with_layer(Settings base, const nlohmann::json& layer);
