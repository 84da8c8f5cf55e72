// The language server: messages in, answers and notifications out, through
// what the program around it gives. It touches no stream itself, so that
// the program, the tests and the fuzz target all drive the same server.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

struct Host {
  // Takes one framed message; false when it could not be written (the
  // client is gone), which ends the server.
  bool (*write)(void* context, const std::string& bytes);
  // The whole of a file: false when there is none, or with `problem` set
  // when it is there and cannot be read.
  bool (*read_file)(void* context, const std::string& path, std::string& text,
                    std::string& problem);
  void* context;
};

struct ServerState;

class Server {
 public:
  explicit Server(Host host);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Bytes as they come; every whole message in them is handled.
  void feed(const char* bytes, std::size_t size);
  // The client closed its end: the server is finished.
  void end_of_input();
  bool finished() const;
  // 0 after shutdown then exit, 1 for an exit or an end without shutdown.
  int exit_status() const;

 private:
  std::unique_ptr<ServerState> state_;
};

extern const char server_version[];
