/*
 * Turns the client's bytes into answers and diagnostics. Server::feed draws whole frames from the
 * reader, notes cancellations among them, then passes each to handle, which sends it on as a
 * notification or a request; both kinds are mostly looked up in a table of handlers. Handlers
 * share one ServerState, and output leaves through send_text. A change of settings only clears the
 * documents' flags: publish checks and sends what is stale once the batch is done. Nothing but
 * exit counts before initialize, apart from initialize itself, and after shutdown further requests
 * are refused.
 */
#include "lsp/server.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "lsp/documents.h"
#include "lsp/fix_all.h"
#include "lsp/hover.h"
#include "lsp/message_reader.h"
#include "lsp/project_file.h"
#include "lsp/protocol.h"
#include "lsp/settings.h"

using nlohmann::json;
using polytag::ColumnUnit;

// The header's extern declaration gives this const external linkage; without it the name would be
// local to this file.
const char server_version[] = POLYTAG_VERSION;

struct ServerState {
  Host host;
  MessageReader reader;
  // The lifecycle.
  bool initialized = false, shut_down = false, finished = false, gone = false;
  // A failed write finishes the server without touching this, so it stays 1 unless exit or the end
  // of input comes after shutdown.
  int status = 1;
  // What initialize agreed.
  ColumnUnit unit = ColumnUnit::utf16;
  std::string root;  // the workspace's folder, as a path; empty without one
  // The settings: the client's, under the project's file, over the defaults.
  json client_layer, project_layer;
  Settings settings;
  std::map<std::string, Document> documents;  // by URI
  std::set<std::string> cancelled;            // ids of requests still waiting, as JSON text
};

namespace {

// ---- Writing.

void send_text(ServerState& s, const std::string& body) {
  if (s.gone) return;
  // The length counts bytes, not characters, and the empty line ends the header: the body {} goes
  // out as Content-Length: 2, two line ends, then {}.
  std::string frame = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  if (!s.host.write(s.host.context, frame)) {
    // Setting finished as well stops feed from handling the frames still waiting.
    s.gone = s.finished = true;
  }
}

void send(ServerState& s, const json& message) { send_text(s, dumped(message)); }

void answer(ServerState& s, const json& id, json result) {
  // Each inner list is a pair that starts with a string, which is what makes nlohmann build an
  // object here and not an array.
  send(s, {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

void refuse(ServerState& s, const json& id, int code, const std::string& message) {
  send(s, {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

void notify(ServerState& s, const char* method, json params) {
  send(s, {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

void show_warning(ServerState& s, const std::string& text) {
  notify(s, "window/showMessage", {{"type", 2}, {"message", text}});
}

void log_error(ServerState& s, const std::string& text) {
  notify(s, "window/logMessage", {{"type", 1}, {"message", "polytag-lsp: " + text}});
}

// ---- Settings.

void settle(ServerState& s) {
  // Starts from the defaults, not from the settings in force, so that a key taken out of a layer
  // loses its effect. The project's layer comes second and wins: a severity of 2 from the client
  // and 1 from the project for the same name ends as 1.
  Settings chosen;
  try {
    chosen = with_layer(chosen, s.client_layer);
  } catch (const SettingsError& e) {
    show_warning(s, "polytag: the editor's settings: " + e.message + "; the defaults are kept");
    // with_layer works on a copy, so a throw leaves `chosen` as it was and one bad key drops the
    // whole layer. Forgetting the layer keeps the next settle from warning again.
    s.client_layer = nullptr;
  }
  try {
    chosen = with_layer(chosen, s.project_layer);
  } catch (const SettingsError&) {
    s.project_layer = nullptr;  // said when the file was read
  }
  s.settings = chosen;
  // A document's reading depends on the language lists in the settings. Clearing both flags makes
  // the next publish check it and send its diagnostics again.
  for (auto& [uri, doc] : s.documents) {
    doc.reading = reading_of(s.settings, doc.language);
    doc.checked = doc.published = false;
  }
}

void read_project_file(ServerState& s) {
  // Cleared first, so that a project file since removed leaves no old layer behind. The new layer
  // has no effect until the caller runs settle.
  s.project_layer = nullptr;
  if (s.root.empty()) return;
  std::string path = s.root + "/" + project_file_name;
  std::string text, problem;
  // False without a problem means there is no such file, which is no error. False with a problem
  // goes on, so that read_project is given it.
  if (!s.host.read_file(s.host.context, path, text, problem) && problem.empty()) return;
  ProjectFile read = read_project(path, text, problem);
  if (!read.warning.empty()) show_warning(s, read.warning);
  s.project_layer = read.layer;
}

// ---- Checking and publishing.

Document& checked(Document& doc, const Settings& settings) {
  // The findings are kept until the flag is cleared, so a code action and the publish after it can
  // share one check.
  if (!doc.checked) {
    doc.findings = check_document(doc.text, doc.reading, settings);
    doc.checked = true;
  }
  return doc;
}

void publish(ServerState& s) {
  for (auto& [uri, doc] : s.documents) {
    if (doc.published) continue;
    checked(doc, s.settings);
    send_text(s, diagnostics_message(uri, doc, s.unit));
    doc.published = true;
  }
}

// ---- The lifecycle.

// Whether the list at `path` in the client's capabilities names UTF-8.
bool lists_utf8(const json& capabilities, std::initializer_list<const char*> path) {
  const json* at = &capabilities;
  for (const char* key : path) {
    // Tested at each step because operator[] on a const json must not be given a missing key. A
    // client that lacks any part of the path counts as not naming UTF-8.
    if (!at->is_object() || !at->contains(key)) return false;
    at = &(*at)[key];
  }
  return at->is_array() && std::find(at->begin(), at->end(), "utf-8") != at->end();
}

json initialize(ServerState& s, const json& params) {
  const json& capabilities = params.value("capabilities", json::object());
  bool offered = lists_utf8(capabilities, {"general", "positionEncodings"});
  bool old_client = capabilities.contains("offsetEncoding");
  bool offered_old = lists_utf8(capabilities, {"offsetEncoding"});
  // UTF-16 is the protocol's default, so it is used unless one of the two lists names UTF-8.
  s.unit = offered || offered_old ? ColumnUnit::byte : ColumnUnit::utf16;
  s.root = workspace_root(params);
  s.client_layer = params.value("initializationOptions", json());
  // Needs s.root, and settle needs both layers, so these steps keep their order.
  read_project_file(s);
  settle(s);
  // Set only once all the above has worked: an initialize that throws is refused, and the client
  // may send another.
  s.initialized = true;
  const char* encoding = s.unit == ColumnUnit::byte ? "utf-8" : "utf-16";
  // Change 2 promises incremental edits, which did_change applies by range. What is offered here
  // has to agree with the handler tables below.
  json result = {{"capabilities",
                  {{"positionEncoding", encoding},
                   {"textDocumentSync",
                    {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}},
                   {"codeActionProvider", {{"codeActionKinds", {"quickfix", fix_all_kind}}}},
                   {"hoverProvider", true}}},
                 {"serverInfo", {{"name", "polytag-lsp"}, {"version", server_version}}}};
  if (old_client) result["offsetEncoding"] = encoding;
  return result;
}

// ---- Documents.

void did_open(ServerState& s, const json& params) {
  const json& item = params.at("textDocument");
  // Read whole before the document is made: an opening of the wrong form opens nothing.
  std::string uri = item.at("uri").get<std::string>();
  std::string language = item.at("languageId").get<std::string>();
  std::int64_t version = integer_at(item, "version");
  std::string text = item.at("text").get<std::string>();
  // Opening a URI that is already open reuses its entry and overwrites the language, version,
  // reading and text.
  Document& doc = s.documents[uri];
  doc.language = std::move(language);
  doc.version = version;
  doc.reading = reading_of(s.settings, doc.language);
  doc.set_text(std::move(text));
}

Document& open_document(ServerState& s, const json& params) {
  std::string uri = params.at("textDocument").at("uri").get<std::string>();
  auto found = s.documents.find(uri);
  // The dispatcher catches this: a request is refused with invalid_params, a notification is
  // logged.
  if (found == s.documents.end()) throw std::out_of_range("no open document " + uri);
  return found->second;
}

void did_change(ServerState& s, const json& params) {
  Document& doc = open_document(s, params);
  // Read whole before any is applied: a change of the wrong form changes nothing.
  std::int64_t version = integer_at(params.at("textDocument"), "version");
  const json& changes = params.at("contentChanges");
  for (const json& c : changes) {
    // The value is thrown away; the call is made because it throws when the text is not a string.
    c.at("text").get<std::string>();
    if (c.contains("range")) range_of(c["range"]);
  }
  // In order, since each range refers to the text as the changes before it left it.
  for (const json& c : changes) {
    std::string text = c["text"].get<std::string>();
    if (!c.contains("range")) {
      doc.set_text(std::move(text));
    } else {
      auto [from, to] = range_of(c["range"]);
      doc.replace(from, to, text, s.unit);
    }
  }
  doc.version = version;
}

void did_close(ServerState& s, const json& params) {
  std::string uri = params.at("textDocument").at("uri").get<std::string>();
  // The empty list makes the client drop the diagnostics it still shows. A URI that was not open
  // sends nothing.
  if (s.documents.erase(uri))
    notify(s, "textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", json::array()}});
}

// A save of the project's file reads it again.
void did_save(ServerState& s, const json& params) {
  std::string uri = params.at("textDocument").at("uri").get<std::string>();
  if (!s.root.empty() && uri_path(uri) == s.root + "/" + project_file_name) {
    read_project_file(s);
    settle(s);
  }
}

void did_change_watched_files(ServerState& s, const json& params) {
  for (const json& change : params.at("changes")) {
    if (uri_path(change.at("uri").get<std::string>()) == s.root + "/" + project_file_name) {
      read_project_file(s);
      settle(s);
      // One reading serves however many changes name the file.
      return;
    }
  }
}

void did_change_configuration(ServerState& s, const json& params) {
  // Replaces the client's earlier layer whole. Missing settings become null, which with_layer
  // takes as no settings.
  s.client_layer = params.value("settings", json());
  settle(s);
}

// ---- Requests on a document.

json code_action(ServerState& s, const json& params) {
  std::string uri = params.at("textDocument").at("uri").get<std::string>();
  Document& doc = checked(open_document(s, params), s.settings);
  auto [from, to] = range_of(params.at("range"));
  std::vector<std::string> only;
  const json& context = params.value("context", json::object());
  // Without this key `only` stays empty.
  if (context.contains("only")) only = context["only"].get<std::vector<std::string>>();
  return code_actions(uri, doc, s.settings, s.unit, from, to, only);
}

json hover(ServerState& s, const json& params) {
  Document& doc = open_document(s, params);
  Position at = position_of(params.at("position"));
  // The client's column is in the agreed unit and is turned into an offset in the text; `place`
  // below turns offsets back into positions.
  std::size_t offset = offset_of(doc.text, doc.lines, at, s.unit);
  HoverText h = hover_at(doc.text, doc.reading, offset, s.settings.engine.notation);
  if (h.text.empty()) return nullptr;
  PositionWriter place(doc.text, doc.lines, s.unit);
  return {{"contents", {{"kind", "plaintext"}, {"value", h.text}}},
          {"range", range_json(place(h.begin), place(h.end))}};
}

// ---- Dispatch.

using Notification = void (*)(ServerState&, const json&);
using Request = json (*)(ServerState&, const json&);

struct NotificationRow {
  const char* method;
  Notification handle;
};
struct RequestRow {
  const char* method;
  Request handle;
};

// A new notification needs a row here. exit is not among them because it must work in every state.
constexpr NotificationRow notifications[] = {
    {"textDocument/didOpen", did_open},
    {"textDocument/didChange", did_change},
    {"textDocument/didClose", did_close},
    {"textDocument/didSave", did_save},
    {"workspace/didChangeConfiguration", did_change_configuration},
    {"workspace/didChangeWatchedFiles", did_change_watched_files},
};

// initialize and shutdown are handled before this table, as they change the lifecycle.
constexpr RequestRow requests[] = {
    {"textDocument/codeAction", code_action},
    {"textDocument/hover", hover},
};

void handle_notification(ServerState& s, const std::string& method, const json& params) {
  if (method == "exit") {
    s.status = s.shut_down ? 0 : 1;
    s.finished = true;
    return;
  }
  if (!s.initialized || s.shut_down) return;  // nothing but exit counts then
  for (const NotificationRow& row : notifications) {
    if (method != row.method) continue;
    // A notification gets no answer, so a failure is logged and the server goes on. SettingsError
    // is not a std::exception and would pass this catch, which is why settle catches it itself.
    try {
      row.handle(s, params);
    } catch (const std::exception& e) {
      log_error(s, method + " with parameters it cannot use: " + e.what());
    }
    return;
  }
  // initialized, $/cancelRequest (taken before), $/setTrace and the rest: nothing to do.
}

void handle_request(ServerState& s, const json& id, const std::string& method, const json& params) {
  // Comes before everything else, so a cancelled request has no effect, not even shutdown. Ids are
  // compared as JSON text, which keeps the number 1 apart from the string "1".
  if (s.cancelled.erase(id.dump())) return refuse(s, id, request_cancelled, "cancelled");
  if (method == "initialize") {
    if (s.initialized) return refuse(s, id, invalid_request, "initialize was sent already");
    try {
      // The handler runs to its end before answer sends anything, so a throw yields the refusal
      // alone.
      return answer(s, id, initialize(s, params));
    } catch (const std::exception& e) {
      return refuse(s, id, invalid_params, e.what());
    }
  }
  if (!s.initialized) return refuse(s, id, server_not_initialized, "initialize comes first");
  if (s.shut_down) return refuse(s, id, invalid_request, "the server was shut down");
  if (method == "shutdown") {
    s.shut_down = true;
    return answer(s, id, nullptr);
  }
  for (const RequestRow& row : requests) {
    if (method != row.method) continue;
    try {
      return answer(s, id, row.handle(s, params));
    } catch (const std::exception& e) {
      return refuse(s, id, invalid_params, e.what());
    }
  }
  refuse(s, id, method_not_found, "no method " + method);
}

void handle(ServerState& s, const Frame& frame) {
  if (frame.bad_header) return log_error(s, "skipped bytes with " + frame.body);
  Message m = read_message(frame.body);
  if (m.error) return refuse(s, m.id, m.error, m.problem);
  if (m.response) return;  // the server asks nothing, and waits for no answer
  // A message with "id": null has has_id set and is handled as a request; only one with no id at
  // all is a notification.
  if (m.id.is_null() && !m.has_id) return handle_notification(s, m.method, m.params);
  handle_request(s, m.id, m.method, m.params);
}

// The requests that a $/cancelRequest among the waiting messages cancels.
void note_cancellations(ServerState& s, const std::vector<Frame>& frames) {
  // Runs over the whole batch before any of it is handled, since a cancellation arrives after the
  // request it names. Requests are handled one at a time to their end, so one from an earlier
  // batch can no longer be cancelled.
  for (const Frame& f : frames) {
    if (f.bad_header) continue;
    Message m = read_message(f.body);
    if (m.error || m.method != "$/cancelRequest" || !m.params.is_object()) continue;
    auto id = m.params.find("id");
    if (id != m.params.end() && (id->is_number_integer() || id->is_string()))
      s.cancelled.insert(id->dump());
  }
}

}  // namespace

Server::Server(Host host) : state_(std::make_unique<ServerState>()) { state_->host = host; }
// Defined here, where ServerState is complete, because unique_ptr needs the whole type to delete
// it.
Server::~Server() = default;

void Server::feed(const char* bytes, std::size_t size) {
  ServerState& s = *state_;
  if (s.finished) return;
  s.reader.feed(bytes, size);
  std::vector<Frame> frames;
  for (Frame f; s.reader.next(f);)
    frames.push_back(std::move(f));
  note_cancellations(s, frames);
  for (const Frame& f : frames) {
    // An exit or a failed write drops the rest of the batch.
    if (s.finished) return;
    handle(s, f);
  }
  // An id that matched no request must not linger, or it would cancel a later request that uses
  // the same id.
  s.cancelled.clear();
  // Each document's diagnostics once for all the changes that came together.
  if (!s.finished) publish(s);
}

void Server::end_of_input() {
  state_->status = state_->shut_down ? 0 : 1;
  state_->finished = true;
}

bool Server::finished() const { return state_->finished; }
int Server::exit_status() const { return state_->status; }
