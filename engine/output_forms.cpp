#include "engine/section_steps.h"

namespace polytag {

// The steps of every output form: constant data, made when the program is
// compiled.
static constexpr SectionSteps html_steps = derive_steps(key_table);
static constexpr SectionSteps html_nfc_steps = derive_steps(key_table, {false, true});
static constexpr SectionSteps utf8_steps = derive_steps(key_table, {true, false});
static constexpr SectionSteps utf8_nfc_steps = derive_steps(key_table, {true, true});
static_assert(html_steps.complete && html_nfc_steps.complete && utf8_steps.complete &&
              utf8_nfc_steps.complete);

const SectionSteps& steps_for(OutputForm form) {
  if (form.utf8) return form.nfc ? utf8_nfc_steps : utf8_steps;
  return form.nfc ? html_nfc_steps : html_steps;
}

MarkSet mark_of_key(int c) {
  const SectionStep& step = html_steps.step[c];
  return step.kind == StepKind::add_mark ? step.mark : 0;
}

}  // namespace polytag
