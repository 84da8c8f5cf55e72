/*
 * Runs output_name over a table of path arguments and compares the name it leaves in the caller's
 * string.
 */
#include <gtest/gtest.h>

#include <string>

#include "shell/driver.h"

namespace {

// The last dot counts even in a directory: "../readme" is cut to "." and becomes "..html".
TEST(OutputName, CutsAtTheLastDotAndAddsHtml) {
  struct {
    std::string argument, name;
  } cases[] = {
      {"notes.txt", "notes.html"},
      {"notes", "notes.html"},
      {"notes.tar.gz", "notes.tar.html"},
      {"notes.", "notes.html"},
      {".profile", ".html"},
      {"book.d/readme", "book.html"},
      {"../readme", "..html"},
      {"page.html", "page.html"},
      {"-x", "-x.html"},
      {"/tmp/a b%s.txt", "/tmp/a b%s.html"},
      {std::string(300, 'n') + ".txt", std::string(300, 'n') + ".html"},
  };
  // One string serves all cases, so leftovers would show.
  std::string name = "left over from before";
  for (const auto& c : cases) {
    output_name(c.argument.c_str(), name);
    EXPECT_EQ(name, c.name) << c.argument;
  }
}

}  // namespace
