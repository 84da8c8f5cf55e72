#include "engine/section_steps.h"

// The steps of the other output forms; the references' own are the
// translator's. Constant data, made when the program is compiled.
static constexpr SectionSteps utf8_steps = derive_steps(key_table, {true, false});
static constexpr SectionSteps reference_nfc_steps = derive_steps(key_table, {false, true});
static constexpr SectionSteps utf8_nfc_steps = derive_steps(key_table, {true, true});
static_assert(utf8_steps.complete && reference_nfc_steps.complete && utf8_nfc_steps.complete);

const SectionSteps& steps_for(OutputForm form) {
  if (form.utf8) return form.nfc ? utf8_nfc_steps : utf8_steps;
  return form.nfc ? reference_nfc_steps : reference_steps();
}
