#include "shell/driver.h"

#include <cstdio>

#include "shell/diagnostics.h"

void output_name(const char* input_path, std::string& name) {
  name = input_path;
  std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  name += ".html";
}

void exit_prompt() {
  std::fputs(message::exit_prompt, stderr);
  std::fflush(stderr);
  char answer[4];  // three characters at most are taken; the rest stays unread
  if (!std::fgets(answer, sizeof answer, stdin)) return;
}
