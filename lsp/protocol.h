// The protocol's messages and types as JSON: reading a message, positions
// and ranges, diagnostics, URIs.
#pragma once

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "lsp/documents.h"
#include "lsp/settings.h"

// JSON-RPC's error codes, and the protocol's own.
constexpr int parse_error = -32700;
constexpr int invalid_request = -32600;
constexpr int method_not_found = -32601;
constexpr int invalid_params = -32602;
constexpr int server_not_initialized = -32002;
constexpr int request_cancelled = -32800;

// A message as read: a request (an id and a method), a notification (a
// method), a response, or an error to answer with `id` (null when none
// could be read).
struct Message {
  int error = 0;
  std::string problem;
  nlohmann::json id;
  bool has_id = false;
  bool response = false;
  std::string method;
  nlohmann::json params;
};

Message read_message(const std::string& body);

// The member `key` of `object`, which must be an integer that fits.
std::int64_t integer_at(const nlohmann::json& object, const char* key);
Position position_of(const nlohmann::json& position);
std::pair<Position, Position> range_of(const nlohmann::json& range);
nlohmann::json range_json(Position from, Position to);

nlohmann::json diagnostic_json(const std::string& uri, const Finding& finding,
                               PositionWriter& place);
// A publishDiagnostics notification of the document's findings, written
// one diagnostic at a time, so that no tree of them all is ever held.
std::string diagnostics_message(const std::string& uri, const Document& doc,
                                polytag::ColumnUnit unit);
// JSON's text of a value; bytes that are not UTF-8 become U+FFFD.
std::string dumped(const nlohmann::json& value);

Reading reading_of(const Settings& settings, const std::string& language);

// A file: URI as a path ("file:///home/a%20b" is "/home/a b"; on Windows
// "file:///C:/x" is "C:/x"); empty for another scheme.
std::string uri_path(const std::string& uri);
// The workspace's folder from initialize's parameters: its first folder,
// rootUri, or rootPath.
std::string workspace_root(const nlohmann::json& params);
