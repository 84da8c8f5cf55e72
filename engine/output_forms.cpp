/*
 * Makes the section steps for each pairing of a notation with an output form at compile time, and
 * hands them out by reference. Only a chosen elision mark needs steps filled at run time, in an
 * object that the caller owns. Static assertions stop the build when the tables behind the steps
 * disagree with one another.
 */
#include "engine/step_compiler.h"

namespace polytag {

namespace {

// The steps of every output form in both notations: constant data, made
// when the program is compiled.
template <NotationKind notation, class Keys>
struct FormSteps {
  // The braces fill OutputForm by position: utf8, nfc, nfd, xml. Fields in another order would
  // still compile, but give a table the wrong form.
  static constexpr SectionSteps html = derive_steps(Keys::table, {}, notation);
  static constexpr SectionSteps html_nfc = derive_steps(Keys::table, {false, true}, notation);
  static constexpr SectionSteps html_nfd =
      derive_steps(Keys::table, {false, false, true}, notation);
  static constexpr SectionSteps utf8 = derive_steps(Keys::table, {true, false}, notation);
  static constexpr SectionSteps utf8_nfc = derive_steps(Keys::table, {true, true}, notation);
  static constexpr SectionSteps utf8_nfd = derive_steps(Keys::table, {true, false, true}, notation);
  static constexpr SectionSteps xml =
      derive_steps(Keys::table, {false, false, false, true}, notation);
  static constexpr SectionSteps xml_nfc =
      derive_steps(Keys::table, {false, true, false, true}, notation);
  static constexpr SectionSteps xml_nfd =
      derive_steps(Keys::table, {false, false, true, true}, notation);
  static_assert(html.complete && html_nfc.complete && html_nfd.complete && utf8.complete &&
                utf8_nfc.complete && utf8_nfd.complete && xml.complete && xml_nfc.complete &&
                xml_nfd.complete);

  // Where flags clash, utf8 wins over xml and nfc over nfd, so nine tables answer every setting:
  // utf8, xml and nfc together give utf8_nfc.
  static const SectionSteps& of(OutputForm form) {
    if (form.utf8) return form.nfc ? utf8_nfc : form.nfd ? utf8_nfd : utf8;
    if (form.xml) return form.nfc ? xml_nfc : form.nfd ? xml_nfd : xml;
    return form.nfc ? html_nfc : form.nfd ? html_nfd : html;
  }
};

// A type that carries the key table, so that FormSteps can take it as a template argument; the
// reference keeps the table's own type.
struct StandardKeys {
  static constexpr const auto& table = key_table;
};
struct ExtendedKeys {
  static constexpr const auto& table = extended_key_table;
};

using Standard = FormSteps<NotationKind::standard, StandardKeys>;
using Extended = FormSteps<NotationKind::extended, ExtendedKeys>;

// The written order names each standard mark by the combining mark that the
// way back reads as it.
constexpr bool same_combining_marks() {
  for (const WrittenMark& w : written_order) {
    // Marks from standard_mark_sets upwards are outside the standard notation and are not
    // compared.
    if (w.mark >= standard_mark_sets) continue;
    bool found = false;
    for (const CombiningMark& c : combining_marks)
      found = found || (c.marks == w.mark && c.code_point == w.code_point);
    if (!found) return false;
  }
  return true;
}
static_assert(same_combining_marks());

// The elision mark koronis is the extended notation's koronis.
constexpr bool same_koronis() {
  for (const CodeRow& row : codes) {
    if (row.typed == "'") return row.reference == elision_marks[int(Elision::koronis)];
  }
  // Without a row typed as an apostrophe the check fails too, so removing that row stops the
  // build.
  return false;
}
static_assert(same_koronis());

}  // namespace

// The result is constant data that lives as long as the program; callers may keep the reference.
const SectionSteps& steps_for(OutputForm form, NotationKind notation) {
  return notation == NotationKind::extended ? Extended::of(form) : Standard::of(form);
}

// Fills a whole set of steps on each call, so a caller should keep the result while its options
// stand. The key table and `notation` must belong together, hence the two branches.
std::unique_ptr<SectionSteps> steps_with_elision(OutputForm form, NotationKind notation,
                                                 Elision elision) {
  auto steps = std::make_unique<SectionSteps>();
  if (notation == NotationKind::extended) {
    fill_steps(*steps, ExtendedKeys::table, form, notation, elision);
  } else {
    fill_steps(*steps, StandardKeys::table, form, notation, elision);
  }
  return steps;
}

}  // namespace polytag
