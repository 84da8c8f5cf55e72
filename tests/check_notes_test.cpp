// A check's notes through the public interface: they go out while the
// document is still being read, whatever its shape, so that their memory
// stays bounded and an editor sees the first ones at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/polytag.h"
#include "tests/memory_io.h"

namespace {

// How far the source had been read when each note came.
struct ReadWhenNoted {
  const MemorySource* in;
  std::vector<std::size_t> read;
  polytag::NoteSink sink() {
    auto note = [](void* context, const polytag::Note&) {
      auto& m = *static_cast<ReadWhenNoted*>(context);
      m.read.push_back(m.in->next);
      return true;
    };
    return {note, this, "notes"};
  }
};

std::string repeated(const std::string& prefix, const std::string& piece, std::size_t size) {
  std::string text = prefix;
  while (text.size() < size)
    text += piece;
  return text;
}

TEST(CheckNotes, GoOutWhileTheDocumentIsRead) {
  constexpr std::size_t size = 2 << 20, soon = 256 << 10;
  const std::string shapes[] = {
      repeated("", "$anqrwpos$ $l/ogo[s]$\n", size),                 // sections on their lines
      repeated("", "$anqrwpos$ $a)/eide$ ", size),                   // ... and on one line
      repeated("$", "anqrwpos a)/eide l/ogo[s] >ou mh^nin ", size),  // one section, never closed
      repeated("$>a\n", "anqrwpos >a <>b ", size),  // one section across a line end
  };
  for (const std::string& text : shapes) {
    SCOPED_TRACE(text.substr(0, 40));
    polytag::Converter converter(polytag::Options{});
    MemorySource in{text, 4096};
    ReadWhenNoted notes{&in, {}};
    converter.check(in.source("doc.txt"), notes.sink());
    ASSERT_GT(notes.read.size(), 1000u);
    EXPECT_LT(notes.read.front(), soon);
    // Half-way through the notes, half-way through the document, give or take a block.
    EXPECT_LT(notes.read[notes.read.size() / 2], size / 2 + soon);
  }
}

}  // namespace
