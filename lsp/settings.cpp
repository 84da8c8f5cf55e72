#include "lsp/settings.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// The protocol's words for its severities, by number from 1, and "off".
constexpr const char* severity_words[] = {"off", "error", "warning", "information", "hint"};

int severity_named(const std::string& key, const json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 2 : 0;
  if (value.is_number_integer() && value.get<int>() >= 0 && value.get<int>() <= 4)
    return value.get<int>();
  if (value.is_string()) {
    std::string word = value.get<std::string>();
    if (word == "info") return 3;
    for (int i = 0; i < 5; ++i) {
      if (word == severity_words[i]) return i;
    }
  }
  throw SettingsError{key, "takes \"error\", \"warning\", \"information\", \"hint\" or \"off\""};
}

// A warning's name as -Wno-NAME takes it, or the whole option.
std::string warning_name(const std::string& key, const json& value) {
  if (!value.is_string()) throw SettingsError{key, "takes names of warnings"};
  std::string name = value.get<std::string>();
  const std::string option = "-Wno-";
  if (name.rfind(option, 0) == 0) name.erase(0, option.size());
  return name;
}

std::set<std::string> names(const std::string& key, const json& value) {
  if (!value.is_array()) throw SettingsError{key, "takes a list of names"};
  std::set<std::string> found;
  for (const json& v : value) {
    if (!v.is_string()) throw SettingsError{key, "takes a list of names"};
    found.insert(v.get<std::string>());
  }
  return found;
}

void set_notation(Settings& s, const json& value) {
  if (value == "standard") {
    s.notation = polytag::NotationKind::standard;
  } else if (value == "extended") {
    s.notation = polytag::NotationKind::extended;
  } else {
    throw SettingsError{"notation", "takes \"standard\" or \"extended\""};
  }
}

void set_severities(Settings& s, const std::string& key, const json& value) {
  if (!value.is_object()) throw SettingsError{key, "takes an object of names"};
  for (const auto& [name, level] : value.items()) {
    int severity = severity_named(key + "." + name, level);
    if (severity == 0) {
      s.off.insert(name);
    } else {
      s.off.erase(name);
      s.severity[name] = severity;
    }
  }
}

}  // namespace

Settings with_layer(Settings s, const json& layer) {
  // Editors that keep settings per server hand them on under its name.
  const json& own = layer.is_object() && layer.contains("polytag") ? layer["polytag"] : layer;
  // An empty Lua table is an empty array in JSON: no settings, as {} is.
  if (own.is_null() || (own.is_array() && own.empty())) return s;
  if (!own.is_object()) throw SettingsError{"polytag", "takes an object"};
  for (const auto& [key, value] : own.items()) {
    if (key == "notation") {
      set_notation(s, value);
    } else if (key == "off" || key == "disable") {
      if (!value.is_array()) throw SettingsError{key, "takes a list of warning names"};
      for (const json& v : value)
        s.off.insert(warning_name(key, v));
    } else if (key == "severity" || key == "warnings") {
      set_severities(s, key, value);
    } else if (key == "languages") {
      for (const std::string& name : names(key, value))
        s.page_languages.insert(name);
    } else if (key == "markdownLanguages") {
      for (const std::string& name : names(key, value))
        s.markdown_languages.insert(name);
    }
    // Other keys are left for later versions and other programs.
  }
  return s;
}
