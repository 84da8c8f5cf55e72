// The engine's table of options, which every front end takes by name: what
// each name and value sets, and the words of every refusal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/polytag.h"

using namespace polytag;

namespace {

// The options that `settings` make, or the error that refuses them.
std::string made(std::vector<Setting> settings, Options& options) {
  // Back to the defaults first, since the tests pass the same object again and again: a value left
  // by one call would otherwise show in the next.
  options = {};
  return set_options(options, {settings.data(), settings.size()});
}

TEST(OptionTable, EachNameAndValueSetsItsOption) {
  Options o;
  EXPECT_EQ(made({{"to", "utf8"}, {"nfc", "true"}, {"notation", "extended"}}, o), "");
  EXPECT_TRUE(o.form.utf8);
  EXPECT_TRUE(o.form.nfc);
  EXPECT_FALSE(o.form.nfd);
  EXPECT_EQ(o.notation, NotationKind::extended);
  // Settings apply in order and the last one for a name wins: "utf8" and then "html" leaves utf8
  // false.
  EXPECT_EQ(made({{"to", "utf8"}, {"to", "html"}, {"nfd", "true"}, {"notation", "standard"}}, o),
            "");
  EXPECT_FALSE(o.form.utf8);
  EXPECT_TRUE(o.form.nfd);
  EXPECT_EQ(o.notation, NotationKind::standard);
  // The "true" before it makes this a real test of "false", which alone could not be told from the
  // default.
  EXPECT_EQ(made({{"nfc", "true"}, {"nfc", "false"}}, o), "");
  EXPECT_FALSE(o.form.nfc);
}

TEST(OptionTable, EveryRowsFirstValueIsTheDefault) {
  for (const OptionRow& row : option_table()) {
    Options set, unset;
    // An ASSERT, as values[0] is read next and must exist.
    ASSERT_GT(row.values.size(), 1u) << row.name;
    EXPECT_EQ(set_option(set, row, row.values[0].name, row.name), "") << row.name;
    EXPECT_EQ(set.form.utf8, unset.form.utf8) << row.name;
    EXPECT_EQ(set.form.nfc, unset.form.nfc) << row.name;
    EXPECT_EQ(set.form.nfd, unset.form.nfd) << row.name;
    EXPECT_EQ(set.notation, unset.notation) << row.name;
    // Compares addresses, not contents: the lookup must give the table's own row, so two rows
    // under one name would fail here.
    EXPECT_EQ(find_option(row.name), &row);
  }
}

TEST(OptionTable, RefusesInTheTablesWords) {
  Options o;
  const struct {
    std::vector<Setting> settings;
    const char* error;
  } cases[] = {
      {{{"to", "latin"}}, "'to' takes 'html', 'utf8' or 'xml', not 'latin'"},
      {{{"elision", "quote"}},
       "'elision' takes 'psili', 'apostrophe', 'koronis' or 'modifier', not 'quote'"},
      {{{"mark-lang", "yes"}}, "'mark-lang' takes 'false' or 'true', not 'yes'"},
      {{{"notation", ""}}, "'notation' takes 'standard' or 'extended', not ''"},
      {{{"notation", "Extended"}}, "'notation' takes 'standard' or 'extended', not 'Extended'"},
      {{{"nfc", "1"}}, "'nfc' takes 'false' or 'true', not '1'"},
      {{{"tol", "utf8"}}, "unknown option 'tol'"},
      {{{"to", "utf8"}, {"", "x"}}, "unknown option ''"},
      {{{"nfc", "true"}, {"nfd", "true"}}, "'nfc' and 'nfd' are two different forms: give one"},
  };
  // Names and values must match exactly, case included. A good setting does not hide a bad one
  // after it, and "nfc" with "nfd" is refused although each is accepted alone.
  for (const auto& c : cases)
    EXPECT_EQ(made(c.settings, o), c.error);
  const OptionRow& to = *find_option("to");
  // The last argument is only the name to show: the row is found as "to", while the message quotes
  // the option as the caller spells it, here "--to".
  EXPECT_EQ(value_needed(to, "--to"), "'--to' needs 'html', 'utf8' or 'xml'");
  EXPECT_EQ(set_option(o, to, "xhtml", "--to"), "'--to' takes 'html', 'utf8' or 'xml', not 'xhtml'");
  EXPECT_EQ(unknown_option("--tol"), "unknown option '--tol'");
  EXPECT_EQ(find_option("TO"), nullptr);
}

}  // namespace
