#include "lsp/settings.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// A severity by the protocol's word (its first two the engine's own) or
// number, or "off" (or false; true keeps the warning's own).
constexpr int own_severity = -1;

int severity_named(const std::string& key, const json& value) {
  const std::string words[] = {"off", polytag::name_of(polytag::Severity::error),
                               polytag::name_of(polytag::Severity::warning), "information", "hint"};
  if (value.is_boolean()) return value.get<bool>() ? own_severity : 0;
  if (value.is_number_integer() && value.get<int>() >= 1 && value.get<int>() <= 4)
    return value.get<int>();
  if (value == "info") return 3;
  if (value.is_string()) {
    std::string word = value.get<std::string>();
    for (int i = 0; i < 5; ++i) {
      if (word == words[i]) return i;
    }
  }
  throw SettingsError{key, quoted(key) + " takes '" + words[1] + "', '" + words[2] + "', '" +
                               words[3] + "', '" + words[4] + "' or '" + words[0] + "'"};
}

// A warning's name as -Wno-NAME takes it, or the whole option.
std::string warning_name(const std::string& key, const json& value) {
  if (!value.is_string()) throw SettingsError{key, quoted(key) + " takes names of warnings"};
  std::string name = value.get<std::string>();
  const std::string option = "-Wno-";
  if (name.rfind(option, 0) == 0) name.erase(0, option.size());
  return name;
}

// A warning turned off by the engine itself, which knows its names: an
// unknown one is refused in its words (their first line; the rest lists
// the names).
void silence(Settings& s, const std::string& key, const std::string& name) {
  std::string error = polytag::silence_warnings(s.engine, name);
  if (!error.empty()) throw SettingsError{key + "." + name, error.substr(0, error.find('\n'))};
  s.off.insert(name);
}

void add_names(std::set<std::string>& to, const std::string& key, const json& value) {
  if (!value.is_array()) throw SettingsError{key, quoted(key) + " takes a list of names"};
  for (const json& v : value) {
    if (!v.is_string()) throw SettingsError{key, quoted(key) + " takes a list of names"};
    to.insert(v.get<std::string>());
  }
}

void set_severities(Settings& s, const std::string& key, const json& value) {
  if (!value.is_object()) throw SettingsError{key, quoted(key) + " takes an object of names"};
  for (const auto& [name, level] : value.items()) {
    int severity = severity_named(name, level);
    if (severity == 0) {
      s.off.insert(name);
    } else {
      s.off.erase(name);
      if (severity != own_severity) s.severity[name] = severity;
    }
  }
}

// An option of the engine's table, by its name and with its words.
void set_engine_option(Settings& s, const polytag::OptionRow& row, const std::string& key,
                       const json& value) {
  std::string given = value.is_string() ? value.get<std::string>() : value.dump();
  std::string error = polytag::set_option(s.engine, row, given, key);
  if (error.empty()) error = polytag::options_conflict(s.engine, "");
  if (!error.empty()) throw SettingsError{key, error};
}

}  // namespace

Settings with_layer(Settings s, const json& layer) {
  // Editors that keep settings per server hand them on under its name.
  const json& own = layer.is_object() && layer.contains("polytag") ? layer["polytag"] : layer;
  // An empty Lua table is an empty array in JSON: no settings, as {} is.
  if (own.is_null() || (own.is_array() && own.empty())) return s;
  if (!own.is_object()) throw SettingsError{"polytag", "the settings are one JSON object"};
  for (const auto& [key, value] : own.items()) {
    if (const polytag::OptionRow* row = polytag::find_option(key)) {
      set_engine_option(s, *row, key, value);
    } else if (key == "off" || key == "disable" || key == "disabled" || key == "Wno") {
      if (!value.is_array()) throw SettingsError{key, quoted(key) + " takes a list of names"};
      for (const json& v : value)
        silence(s, key, warning_name(key, v));
    } else if (key == "severity" || key == "warnings") {
      set_severities(s, key, value);
    } else if (key == "languages") {
      add_names(s.page_languages, key, value);
    } else if (key == "markdownLanguages") {
      add_names(s.markdown_languages, key, value);
    }
    // Other keys are left for later versions and other programs.
  }
  return s;
}
