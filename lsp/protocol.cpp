/*
 * Translates between the protocol's JSON and the server's own types. Incoming text goes through
 * read_message, which returns a refusal as a Message with an error code instead of throwing, while
 * the helpers that take positions and ranges out of params do throw, so their callers must be
 * ready for it. Outgoing findings become a publishDiagnostics message. The rest reads the client's
 * language names, file URIs and workspace folder.
 */
#include "lsp/protocol.h"

#include <cstdint>
#include <stdexcept>

using nlohmann::json;

namespace {

Message refused(int code, const char* problem, json id) {
  Message m;
  m.error = code;
  m.problem = problem;
  m.id = std::move(id);
  return m;
}

}  // namespace

Message read_message(const std::string& body) {
  Message m;
  json message = json::parse(body, nullptr, false);
  if (message.is_discarded()) return refused(parse_error, "the message is not JSON", nullptr);
  if (!message.is_object())
    return refused(invalid_request, "the message is not a JSON object", nullptr);
  // The id is read before the other members so that later refusals can carry it back to the
  // client.
  auto id = message.find("id");
  if (id != message.end()) {
    if (!id->is_number_integer() && !id->is_string() && !id->is_null())
      return refused(invalid_request, "an id is a number or a string", nullptr);
    m.id = *id;
    // A null id is kept but counts as none, so a message with a result and a null id is refused
    // below as one without a method.
    m.has_id = !id->is_null();
  }
  auto version = message.find("jsonrpc");
  if (version == message.end() || *version != "2.0")
    return refused(invalid_request, "\"jsonrpc\" is \"2.0\"", m.id);
  auto method = message.find("method");
  if (method == message.end()) {
    if (m.has_id && (message.contains("result") || message.contains("error"))) {
      m.response = true;
      return m;
    }
    return refused(invalid_request, "a message without a method", m.id);
  }
  if (!method->is_string()) return refused(invalid_request, "a method is a string", m.id);
  m.method = method->get<std::string>();
  auto params = message.find("params");
  if (params != message.end()) {
    if (!params->is_object() && !params->is_array())
      return refused(invalid_request, "params are an object or an array", m.id);
    m.params = *params;
  } else {
    // Absent params become an empty object, so a lookup in them finds nothing instead of meeting a
    // null.
    m.params = json::object();
  }
  return m;
}

std::int64_t integer_at(const json& object, const char* key) {
  const json& value = object.at(key);
  // A number with a fraction or out of range has no integer to convert to:
  // refused rather than cast.
  if (!value.is_number_integer() ||
      (value.is_number_unsigned() &&
       value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))) {
    throw std::invalid_argument(std::string("'") + key + "' is not an integer");
  }
  return value.get<std::int64_t>();
}

Position position_of(const json& position) {
  return {integer_at(position, "line"), integer_at(position, "character")};
}

std::pair<Position, Position> range_of(const json& range) {
  return {position_of(range.at("start")), position_of(range.at("end"))};
}

json range_json(Position from, Position to) {
  return {{"start", {{"line", from.line}, {"character", from.character}}},
          {"end", {{"line", to.line}, {"character", to.character}}}};
}

json diagnostic_json(const std::string& uri, const Finding& f, PositionWriter& place) {
  // The language leaves open which of the two place calls runs first; the writer gives the same
  // answers either way, as it recounts when an offset goes back.
  json d = {{"range", range_json(place(f.begin), place(f.end))},
            {"severity", f.severity},
            {"code", f.code},
            {"source", "polytag"},
            {"message", f.message}};
  if (!f.related.empty()) {
    json related = json::array();
    for (const Related& r : f.related) {
      related.push_back(
          {{"location", {{"uri", uri}, {"range", range_json(place(r.begin), place(r.end))}}},
           {"message", r.message}});
    }
    d["relatedInformation"] = std::move(related);
  }
  return d;
}

std::string dumped(const json& value) {
  // Bytes that are not valid UTF-8 are written as U+FFFD; by default dump would throw on them and
  // the whole message would be lost.
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string diagnostics_message(const std::string& uri, const Document& doc,
                                polytag::ColumnUnit unit) {
  // The message is put together as text, one finding at a time, so a long list is not held as a
  // JSON tree as well. Without findings the array is empty, which clears what the editor showed
  // before.
  std::string body = R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{)";
  body += R"("uri":)" + dumped(uri) + R"(,"version":)" + std::to_string(doc.version);
  body += R"(,"diagnostics":[)";
  PositionWriter place(doc.text, doc.lines, unit);
  for (std::size_t i = 0; i < doc.findings.size(); ++i) {
    if (i > 0) body += ',';
    body += dumped(diagnostic_json(uri, doc.findings[i], place));
  }
  return body + "]}}";
}

Reading reading_of(const Settings& settings, const std::string& language) {
  // Markdown is asked first, so a language listed in both sets is read as Markdown.
  if (settings.markdown_languages.count(language)) return Reading::markdown;
  if (settings.page_languages.count(language)) return Reading::page;
  return Reading::none;
}

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string uri_path(const std::string& uri) {
  const std::string scheme = "file://";
  if (uri.compare(0, scheme.size(), scheme) != 0) return {};
  std::string path;
  for (std::size_t i = scheme.size(); i < uri.size(); ++i) {
    // A '%' without two hex digits after it gives -1 here and is copied as it stands.
    int high = i + 2 < uri.size() ? hex_value(uri[i + 1]) : -1;
    int low = i + 2 < uri.size() ? hex_value(uri[i + 2]) : -1;
    if (uri[i] == '%' && high >= 0 && low >= 0) {
      path += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      path += uri[i];
    }
  }
  // "/C:/x" names a drive's folder.
  if (path.size() >= 3 && path[0] == '/' && path[2] == ':') path.erase(0, 1);
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return path;
}

std::string workspace_root(const json& params) {
  auto folders = params.find("workspaceFolders");
  // The first folder decides, even when its URI is not a file's and the result is empty; an empty
  // or null list falls through to the older rootUri and rootPath.
  if (folders != params.end() && folders->is_array() && !folders->empty())
    return uri_path(folders->at(0).at("uri").get<std::string>());
  auto root = params.find("rootUri");
  if (root != params.end() && root->is_string()) return uri_path(root->get<std::string>());
  auto path = params.find("rootPath");
  // rootPath is a plain path, not a URI, so a '%' in it is left undecoded.
  if (path != params.end() && path->is_string()) return path->get<std::string>();
  return {};
}
