// A check's notes through the public interface: they go out while the
// document is still being read, whatever its shape, so that their memory
// stays bounded and an editor sees the first ones at once.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/polytag.h"
#include "engine/test_hooks.h"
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

// The notes with their fixes, as a caller gets them.
std::vector<polytag::Note> notes_of(const std::string& text, polytag::Options options = {}) {
  struct Kept {
    std::vector<polytag::Note> notes;
  } kept;
  auto note = [](void* context, const polytag::Note& n) {
    static_cast<Kept*>(context)->notes.push_back(n);
    return true;
  };
  polytag::Converter converter(options);
  MemorySource in{text, 7};
  converter.check(in.source("doc.txt"), {note, &kept, "notes"});
  return kept.notes;
}

// A fix is data: the bytes of one line to replace, and what to put there;
// the note after the warning carries the same.
TEST(CheckNotes, AFixSaysWhichBytesToReplace) {
  struct Case {
    std::string text;
    polytag::NoteKind kind;
    polytag::Place at;
    std::int64_t end_column;
    std::string replacement;
  };
  const Case cases[] = {
      {"$kal/os >an/hr$", polytag::NoteKind::acute_before_word, {1, 5}, 6, "\\"},
      {"x\n$kal\\os, $", polytag::NoteKind::grave_before_pause, {2, 5}, 6, "/"},
      {"$r/hma$", polytag::NoteKind::rough_on_rho, {1, 2}, 3, "<r"},
      {"$*>/a$", polytag::NoteKind::beta_code, {1, 2}, 6, ">/A"},
      {"$>ou$", polytag::NoteKind::diphthong_marks, {1, 2}, 5, "o>u"},
      {"$l/ogo[s]$", polytag::NoteKind::sigma_before_bracket, {1, 8}, 9, "j"},
      {"costs $20", polytag::NoteKind::digit_section, {1, 7}, 8, "$$"},
      {"$*m^hnin$", polytag::NoteKind::beta_code, {1, 2}, 4, "M"},
      {"$a)/ndra$", polytag::NoteKind::beta_code, {1, 2}, 5, ">/a"},
      {"$w)=|$", polytag::NoteKind::beta_code, {1, 2}, 6, ">^|w"},
      {"<script>x = $('p');</script>", polytag::NoteKind::section_in_script, {1, 13}, 14, "$$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<polytag::Note> notes = notes_of(c.text);
    std::size_t i = 0;
    while (i < notes.size() && notes[i].kind != c.kind)
      ++i;
    ASSERT_LT(i + 1, notes.size());
    for (const polytag::Note& n : {notes[i], notes[i + 1]}) {
      ASSERT_TRUE(n.fix);
      EXPECT_EQ(n.fix.at.line, c.at.line);
      EXPECT_EQ(n.fix.at.column, c.at.column);
      EXPECT_EQ(n.fix.end_column, c.end_column);
      EXPECT_EQ(n.fix.text, c.replacement);
    }
    EXPECT_EQ(notes[i + 1].kind, polytag::NoteKind::fix);
  }
  // A warning whose fix is not certain has none; nor has a run of marks
  // longer than the check holds, whose bytes it does not all know.
  for (const char* text : {"$logos$", "$a)//////////////ndra$", "$*))////////////a$"}) {
    SCOPED_TRACE(text);
    for (const polytag::Note& n : notes_of(text))
      EXPECT_FALSE(n.fix);
  }
}

// A silenced warning is left out with the notes that follow it.
TEST(CheckNotes, SilencedWarningsAreLeftOut) {
  polytag::Options options;
  EXPECT_EQ(polytag::silence_warnings(options, "acute-before-word,no-accent"), "");
  EXPECT_EQ(polytag::warning_named("no-accent"), polytag::NoteKind::no_accent);
  EXPECT_EQ(polytag::warning_named("fix"), polytag::NoteKind::error);
  EXPECT_TRUE(notes_of("$kal/os >an/hr$ $logos$", options).empty());
  polytag::Options other;
  std::string error = polytag::silence_warnings(other, "no-accent,nope");
  EXPECT_EQ(error.substr(0, error.find('\n')), "unknown warning 'nope'");
  EXPECT_EQ(other.silenced, 0u);  // nothing is set when a name is refused
}

// Every note, its place, its words and its fix, one a line.
std::string notes_shown(const std::string& text, polytag::Options options, bool one_byte_path,
                        std::size_t chunk) {
  struct Kept {
    std::string lines;
  } kept;
  auto note = [](void* context, const polytag::Note& n) {
    std::string& lines = static_cast<Kept*>(context)->lines;
    lines += std::to_string(n.report.line) + ":" + std::to_string(n.report.column) + " " +
             polytag::shown_message(n);
    if (n.fix) {
      lines += " [" + std::to_string(n.fix.at.line) + ":" + std::to_string(n.fix.at.column) + "-" +
               std::to_string(n.fix.end_column) + " " + n.fix.text + "]";
    }
    lines += "\n";
    return true;
  };
  polytag::Converter converter(options);
  polytag::set_one_byte_path(converter, one_byte_path);
  MemorySource in{text, chunk};
  converter.check(in.source("doc.txt"), {note, &kept, "notes"});
  return kept.lines;
}

// Documents of the notation's pieces at random: letters far more often
// than the rest, so that words run long and stop at every kind of byte.
std::string random_document(std::mt19937& random, std::size_t pieces) {
  static const std::vector<std::string> rest = {"<",
                                                ">",
                                                "/",
                                                "\\",
                                                "^",
                                                "=",
                                                "|",
                                                " ",
                                                "\n",
                                                ",",
                                                ".",
                                                ";",
                                                "'",
                                                "`",
                                                "\"",
                                                "&",
                                                "-",
                                                "[",
                                                "]",
                                                "{",
                                                "}",
                                                "(",
                                                ")",
                                                "+",
                                                "*",
                                                "#",
                                                "?",
                                                "!",
                                                "$",
                                                "s",
                                                "j",
                                                "<b>",
                                                "&amp;",
                                                "<script>",
                                                "</script>",
                                                "\r\n",
                                                "\t",
                                                "2",
                                                "\xe1\xbe\xbd",
                                                "\xe2\x80\x99",
                                                "\xcd\xb4",
                                                "\xff"};
  const std::string letters = "abgdezhqiklmnxoprtufcywAGDEHQIKLMNOPRTWvV";
  std::string text;
  for (std::size_t i = 0; i < pieces; ++i) {
    if (random() % 3 != 0) {
      text += letters[random() % letters.size()];
    } else {
      text += rest[random() % rest.size()];
    }
  }
  return text;
}

// The check takes runs of letters that no watcher waits on at once; it
// must give what every byte taken through the watchers gives, wherever a
// block ends and whatever the words' length.
TEST(CheckNotes, SameOnTheOneBytePath) {
  std::vector<std::string> texts = {
      "$m^hnin >/aeide qe/a Phlhi/adew >Acil^hos$\n$o>ul\\omenhn, <\\h mur/i >Acaio^is$",
      "$" + std::string(31, 'k') + "a " + std::string(32, 'l') + "o " + std::string(40, 'm') +
          "e kal/os$",
      "$logos logos logos l/ogos$ $>/anqrwpos te kai\\ <o <ippos$ x$ab$\n$kal/os >an/hr$",
      "$<b>logos</b> &amp;logos &#x3b1;logos <script>x</script> *logos a)/ndra w)=|$",
      repeated("$", "anqrwpos a)/eide l/ogo[s] >ou mh^nin kal\\os, ", 200000),
      // Words that a run starts after a space, and a letter alone at a line's end.
      "$l/ogos a\nl/ogos >/e\n$ $kal/os o\n$ $<o l/ogos <h <\\h $",
  };
  std::mt19937 random(34);
  for (int i = 0; i < 300; ++i)
    texts.push_back(random_document(random, 20 + random() % 2000));
  int compared = 0;
  for (polytag::NotationKind notation :
       {polytag::NotationKind::standard, polytag::NotationKind::extended}) {
    polytag::Options options;
    options.notation = notation;
    for (const std::string& text : texts) {
      SCOPED_TRACE(text.substr(0, 60));
      for (std::size_t chunk : {std::size_t{1} << 20, std::size_t{7}, 1 + text.size() % 97}) {
        std::string reference = notes_shown(text, options, true, chunk);
        ASSERT_EQ(notes_shown(text, options, false, chunk), reference);
        compared += !reference.empty();
      }
    }
  }
  EXPECT_GT(compared, 1000);
}

// A watcher keeps where a thing stands as an offset, and its place is
// reckoned when a note is made or before its block of input goes: the
// notes are the same wherever the blocks end, with notes that wait across
// many blocks and lines, and on a line longer than a block.
TEST(CheckNotes, PlacesWhereverBlocksEnd) {
  const std::string blank_lines(100000, '\n');
  struct Case {
    std::string text;
    std::string first;  // the first note's line
  };
  const Case cases[] = {
      // Mark keys carried over a block of spaces to a letter.
      {"$/" + std::string(100000, ' ') + "a$", "1:2 mark keys are carried"},
      // A second accent waits for the next line's first word.
      {"$x >/anqrwp/os" + blank_lines + "l/ogos$", "1:12 two accents on one word"},
      // A word's first vowel with no breathing, decided at its end.
      {std::string(70000, 'x') + " $andra b/ios$", "1:70003 a word that starts with a vowel"},
      // Unmarked words, the first of them in an earlier block.
      {"$" + std::string(31, 'k') + "a " + repeated("", "logos ", 90000) + "$", "1:2 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    std::string whole = notes_shown(c.text, {}, false, std::size_t{1} << 20);
    EXPECT_EQ(whole.substr(0, c.first.size()), c.first);
    for (std::size_t chunk : {std::size_t{7}, std::size_t{4093}})
      EXPECT_EQ(notes_shown(c.text, {}, false, chunk), whole);
  }
  // A line longer than a block, with notes all along it, and the random
  // documents, read a few bytes at a time.
  std::vector<std::string> texts = {repeated("$", "kal/os >an/hr ", 300000)};
  std::mt19937 random(41);
  for (int i = 0; i < 100; ++i)
    texts.push_back(random_document(random, 20 + random() % 2000));
  int compared = 0;
  for (const std::string& text : texts) {
    std::string whole = notes_shown(text, {}, false, std::size_t{1} << 20);
    ASSERT_EQ(notes_shown(text, {}, false, 5), whole);
    compared += !whole.empty();
  }
  EXPECT_GT(compared, 50);
}

}  // namespace
