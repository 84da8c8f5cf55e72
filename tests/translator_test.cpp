// Greek sections: letters, marks, the rules for marks, sequence keys and sigma.
#include <gtest/gtest.h>

#include "tests/conversion.h"

using namespace std::string_literals;

namespace {

struct Case {
  std::string input;
  std::string output;
  std::string report;  // empty when the run ends normally
};

void PrintTo(const Case& c, std::ostream* os) { *os << testing::PrintToString(c.input); }

class Translation : public testing::TestWithParam<Case> {};

TEST_P(Translation, WritesOutputAndReport) {
  const Case& c = GetParam();
  Conversion result = convert_text(c.input);
  EXPECT_EQ(result.output, c.output);
  EXPECT_EQ(result.report, c.report);
  EXPECT_EQ(result.status, c.report.empty() ? 0 : 1);
}

const std::string alphabet_small =
    "&alpha;&beta;&chi;&delta;&epsilon;&phi;&gamma;&eta;&iota;&sigmaf;&kappa;&lambda;&mu;&nu;"
    "&omicron;&pi;&theta;&rho;&tau;&upsilon;&#x3dd;&omega;&xi;&psi;&zeta;";
const std::string alphabet_capital =
    "&Alpha;&Beta;&Chi;&Delta;&Epsilon;&Phi;&Gamma;&Eta;&Iota;&#x3f9;&Kappa;&Lambda;&Mu;&Nu;"
    "&Omicron;&Pi;&Theta;&Rho;&Sigma;&Tau;&Upsilon;&#x3dc;&Omega;&Xi;&Psi;&Zeta;";

INSTANTIATE_TEST_SUITE_P(
    Letters, Translation,
    testing::Values(Case{"$abcdefghijklmnopqrtuvwxyz$", alphabet_small, ""},
                    Case{"$ABCDEFGHIJKLMNOPQRSTUVWXYZ$", alphabet_capital, ""},
                    Case{"$&'`;$", "&kappa;&alpha;&#x1f76;&#x1fbf;&#x1ffe;&#x00b7;", ""},
                    Case{"$m^hnin >/aeide$",
                         "&mu;&#x1fc6;&nu;&iota;&nu; &#x1f04;&epsilon;&iota;&delta;&epsilon;", ""},
                    // Characters without a meaning in a section are copied as they are.
                    Case{"$ 09.,:?!()%*+_~#@\t\n\x7f\x80\xe9\xff$",
                         " 09.,:?!()%*+_~#@\t\n\x7f\x80\xe9\xff", ""},
                    Case{"$\0$"s, "\0"s, ""}, Case{"$j ja$", "&sigmaf; &sigmaf;&alpha;", ""},
                    Case{"$S Sa$", "&Sigma; &Sigma;&alpha;", ""}));

INSTANTIATE_TEST_SUITE_P(
    Marks, Translation,
    testing::Values(Case{"$>a <a /a \\a ^a |a$",
                         "&#x1f00; &#x1f01; &#x1f71; &#x1f70; &#x1fb6; &#x1fb3;", ""},
                    Case{"$<//|a$", "&#x1f85;", ""},
                    Case{"$/A |A |H |W$", "&#x1fbb; &#x1fbc; &#x1fcc; &#x1ffc;", ""},
                    Case{"$\\u /w =i =I =U$", "&#x1f7A; &#x1f7D; &#x03ca; &#x03aa; &#x03ab;", ""},
                    Case{"$=\\i =/i =\\u =/u$", "&#x1fd2; &#x1fd3; &#x1fe2; &#x1fe3;", ""},
                    Case{"$>r <r <R$", "&#x1fe4; &#x1fe5; &#x1fec;", ""},
                    // Marks wait over anything that is not a letter, and fall on the next letter.
                    Case{"$/ a$", " &#x1f71;", ""}, Case{"$/\n1.a$", "\n1.&#x1f71;", ""},
                    Case{"$/&a$", "&kappa;&alpha;&#x1f76;&#x1f71;", ""},
                    Case{"$/\"a$", "&ldquo;&#x1f71;", ""}, Case{"$>--a$", "&ndash;&#x1f00;", ""},
                    // Order and repetition of the mark keys do not matter.
                    Case{"$>/a />a //a$", "&#x1f04; &#x1f04; &#x1f71;", ""},
                    // Marks left at the end of a section are dropped without a word.
                    Case{"$ab<>$x$a$", "&alpha;&beta;x&alpha;", ""},
                    Case{"$/$ $a$", " &alpha;", ""}, Case{"$a/", "&alpha;", ""},
                    Case{"$<>", "", ""}));

INSTANTIATE_TEST_SUITE_P(
    Reports, Translation,
    testing::Values(
        Case{"$<>a$", "", "doc.txt:1:5 Cannot mix different breathings: a with rough smooth "},
        Case{"$<>/a$", "", "doc.txt:1:5 Cannot mix different breathings: / with rough smooth "},
        Case{"$/\\x$", "", "doc.txt:1:5 Cannot mix different accents: x with acute grave "},
        Case{"$</=|a$", "",
             "doc.txt:1:7 More than three diacritics together: a with rough acute diaeresis iota "
             "subscript"},
        // A fourth mark that is also a second accent: the accents are named.
        Case{"$</=\\a$", "",
             "doc.txt:1:7 Cannot mix different accents: a with rough acute grave diaeresis "},
        Case{"$/b$", "", "doc.txt:1:4 Invalid diacritic combination: b with acute "},
        Case{"$/s$", "", "doc.txt:1:4 Invalid diacritic combination: s with acute "},
        Case{"$>j$", "", "doc.txt:1:4 Invalid diacritic combination: j with smooth "},
        Case{"$^S$", "", "doc.txt:1:4 Invalid diacritic combination: S with circumflex "},
        Case{"$^e$", "", "doc.txt:1:4 Invalid diacritic combination: e with circumflex "},
        Case{"$>R$", "", "doc.txt:1:4 Invalid diacritic combination: R with smooth "},
        Case{"$^I$", "", "doc.txt:1:4 Invalid diacritic combination: I with circumflex "},
        // An HTML tag typed inside a section: '<' is the rough breathing.
        Case{"$<b>$", "", "doc.txt:1:4 Invalid diacritic combination: b with rough "},
        // The character named is written as it is, whatever it is.
        Case{"$<>\na$", "", "doc.txt:2:1 Cannot mix different breathings: \n with rough smooth "},
        Case{"$<>\0$"s, "", "doc.txt:1:5 Cannot mix different breathings: \0 with rough smooth "s},
        Case{"$<>%$", "", "doc.txt:1:5 Cannot mix different breathings: % with rough smooth "},
        Case{"$<>\xe9$", "",
             "doc.txt:1:5 Cannot mix different breathings: \xe9 with rough smooth "},
        // What was written before the report stays in the output.
        Case{"ok\n$ab /s$", "ok\n&alpha;&beta; ",
             "doc.txt:2:7 Invalid diacritic combination: s with acute "}));

INSTANTIATE_TEST_SUITE_P(
    Pairs, Translation,
    testing::Values(Case{"$-- -a --- ----$", "&ndash; -&alpha; &ndash;- &ndash;&ndash;", ""},
                    Case{"$[[ ]] {{ }}$", "&#x301A; &#x301B; &#x2329; &#x232A;", ""},
                    Case{"$[[[ [] }{ -[[$", "&#x301A;[ [] }{ -&#x301A;", ""},
                    Case{"$a-$ $b[$", "&alpha;- &beta;[", ""}, Case{"$a}", "&alpha;}", ""}));

INSTANTIATE_TEST_SUITE_P(
    Sigma, Translation,
    testing::Values(Case{"$s $", "&sigmaf; ", ""},
                    Case{"$s.s,s;s:s1s's-s\"s\ts$",
                         "&sigmaf;.&sigmaf;,&sigmaf;&#x00b7;&sigmaf;:&sigmaf;1&sigmaf;&#x1fbf;"
                         "&sigmaf;-&sigmaf;&ldquo;&sigmaf;\t&sigmaf;",
                         ""},
                    Case{"$s\n$", "&sigmaf;\n", ""}, Case{"$s", "&sigmaf;", ""},
                    Case{"$s\xe9$", "&sigmaf;\xe9", ""}, Case{"$s\0$"s, "&sigmaf;\0"s, ""},
                    Case{"$sa sS ss $", "&sigma;&alpha; &sigma;&Sigma; &sigma;&sigmaf; ", ""},
                    Case{"$s/a s[ s}}$", "&sigma;&#x1f71; &sigma;[ &sigma;&#x232A;", ""},
                    // The line end looked at after s and given back is counted once.
                    Case{"$s\n<>a$", "&sigmaf;\n",
                         "doc.txt:2:4 Cannot mix different breathings: a with rough smooth "}));

TEST(Quotes, AlternateOverSectionsAndFiles) {
  polytag::Converter run;
  EXPECT_EQ(convert_text("$\"\"\"$ $\"$", run).output, "&ldquo;&rdquo;&ldquo; &rdquo;");
  EXPECT_EQ(convert_text("$\"$", run).output, "&ldquo;");
  EXPECT_EQ(convert_text("$\"$", run).output, "&rdquo;");
  EXPECT_EQ(convert_text("$\"$").output, "&ldquo;");  // a new run starts afresh
}

}  // namespace
