// The language server's parts on their own: positions against offsets in
// both units, the message reader on every split of its bytes, and the
// Markdown pieces against the document they come from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp/message_reader.h"
#include "lsp/pieces.h"
#include "lsp/positions.h"

namespace {

using polytag::ColumnUnit;

// Lines with one-, two-, three- and four-byte characters, a CR LF, a byte
// that is no UTF-8, and an empty last line.
const std::string text =
    "<p>“Man” — é 𝔄 $a>/ndra$\r\n"
    "\xff 𝔄𝔄 x\n"
    "\n"
    "plain";

TEST(Positions, EveryCharacterStartGoesThereAndBackInBothUnits) {
  LineIndex lines(text);
  int walked = 0;
  for (ColumnUnit unit : {ColumnUnit::byte, ColumnUnit::utf16, ColumnUnit::character}) {
    PositionWriter place(text, lines, unit);
    for (std::size_t at = 0; at <= text.size(); ++at) {
      if (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xc0) == 0x80) continue;
      Position p = place(at);
      std::size_t back = offset_of(text, lines, p, unit);
      // A CR before LF belongs to the line end, which begins at the CR.
      bool after_cr = at > 0 && text[at] == '\n' && text[at - 1] == '\r';
      std::size_t expected = after_cr ? at - 1 : at;
      EXPECT_EQ(back, expected) << "offset " << at;
      ++walked;
    }
  }
  EXPECT_EQ(walked, 3 * 40);  // the characters' starts and the end
}

TEST(Positions, AnAstralCharacterIsTwoUtf16UnitsAndFourBytes) {
  LineIndex lines(text);
  std::size_t after = text.find("𝔄𝔄") + 8;  // after both
  PositionWriter utf16(text, lines, ColumnUnit::utf16), bytes(text, lines, ColumnUnit::byte);
  EXPECT_EQ(utf16(after).line, 1);
  EXPECT_EQ(utf16(after).character, 6);  // the \xff, a space, two pairs
  EXPECT_EQ(bytes(after).character, 10);
}

TEST(Positions, PastTheEndStandsAtTheEnd) {
  LineIndex lines(text);
  EXPECT_EQ(offset_of(text, lines, {0, 999}, ColumnUnit::utf16), text.find('\r'));
  EXPECT_EQ(offset_of(text, lines, {99, 0}, ColumnUnit::utf16), text.size());
}

std::string framed(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::vector<Frame> read_all(const std::string& bytes, std::size_t cut) {
  MessageReader reader;
  std::vector<Frame> frames;
  for (std::size_t at = 0; at < bytes.size(); at += cut) {
    reader.feed(bytes.data() + at, std::min(cut, bytes.size() - at));
    for (Frame f; reader.next(f);)
      frames.push_back(f);
  }
  return frames;
}

TEST(MessageReader, TheSameFramesHoweverTheBytesAreCut) {
  const std::string bytes = framed("{\"a\": \"𝔄\"}") + "garbage\r\n\r\n" + framed("{}") +
                            "Content-Type: x\r\nContent-Length: 2\r\n\r\n[]";
  std::vector<Frame> whole = read_all(bytes, bytes.size());
  ASSERT_EQ(whole.size(), 4u);
  EXPECT_EQ(whole[0].body, "{\"a\": \"𝔄\"}");
  EXPECT_TRUE(whole[1].bad_header);
  EXPECT_EQ(whole[2].body, "{}");
  EXPECT_EQ(whole[3].body, "[]");
  for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
    std::vector<Frame> frames = read_all(bytes, cut);
    ASSERT_EQ(frames.size(), whole.size()) << "cut " << cut;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(frames[i].bad_header, whole[i].bad_header);
      if (!frames[i].bad_header) {
        EXPECT_EQ(frames[i].body, whole[i].body);
      }
    }
  }
}

TEST(MarkdownPieces, EachCheckedByteComesFromItsPlace) {
  const std::string md =
      "Math $x$ and `code`.\n"
      "`a>/ndra`{.grc} [*m $5]{.grc #id} `x`{.python}\n"
      "```grc\nlo/gos\n```\n"
      "::: {.grc}\n>/a\n\nm^h\n:::\n";
  std::vector<Piece> pieces = markdown_pieces(md);
  std::vector<std::string> texts;
  for (const Piece& p : pieces) {
    texts.push_back(p.text);
    for (const Piece::Run& r : p.runs) {
      if (r.size < 2) continue;  // a '$' put around a piece stands on its delimiter
      EXPECT_EQ(p.text.substr(r.checked, r.size), md.substr(r.document, r.size));
      EXPECT_EQ(p.document_offset(r.checked + 1), r.document + 1);
    }
  }
  EXPECT_EQ(texts,
            (std::vector<std::string>{"$a>/ndra$", "$*m $$$$5$", "$lo/gos$", "$>/a$", "$m^h$"}));
}

}  // namespace
