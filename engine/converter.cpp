// The public face of the engine: a run's state record behind a Converter.
#include "engine/checks.h"
#include "engine/document.h"
#include "engine/page_tokenizer.h"
#include "engine/section_steps.h"

namespace polytag {

// Constructor and destructor are defined here, not in the header, because the record owns a
// ReverseState through a unique_ptr and the header only declares that type; deleting it needs the
// full definition.
ConverterState::ConverterState() = default;
ConverterState::~ConverterState() = default;

Converter::Converter(const Options& options) : state_(std::make_unique<ConverterState>()) {
  state_->options = options;
  state_->steps = &steps_for(options.form, options.notation);
  if (options.elision != Elision::psili) {
    state_->own_steps = steps_with_elision(options.form, options.notation, options.elision);
    state_->steps = state_->own_steps.get();
  }
}

Converter::~Converter() = default;

const Report& Converter::report() const { return state_->report; }
const Options& Converter::options() const { return state_->options; }
std::uint64_t Converter::consumed() const {
  if (!state_->in_next) return 0;  // no document yet
  return static_cast<std::uint64_t>(next_offset(*state_));
}

// A note sink that cannot take a note is the end of the run, as a full disk is.
static void stop_on_failed_notes(ConverterState& s) {
  if (s.notes.failed) stop(s, ReportKind::write_failed, s.notes.sink.name);
}

bool Converter::run(const Source& source, const Sink& sink, const NoteSink* notes) {
  ConverterState& s = *state_;
  start_stream(s, source, sink);
  s.checking = notes != nullptr;
  if (s.checking) start_notes(s.notes, *notes);
  convert_document(s);
  if (s.checking) stop_on_failed_notes(s);
  if (!s.report && sink.finish && !sink.finish(sink.context)) {
    stop(s, ReportKind::write_failed, sink.name);
  }
  s.checking = false;
  return !s.report;
}

static bool discard(void*, const char*, std::size_t) { return true; }

bool Converter::check(const Source& source, const NoteSink& notes) {
  return run(source, {discard, nullptr, "-"}, &notes);
}

bool Converter::convert(const Source& source, const Sink& sink) {
  return run(source, sink, nullptr);
}

void set_one_byte_path(Converter& converter, bool on) { converter.state_->one_byte_path = on; }

void set_section_path(Converter& converter, SectionPath path) {
  converter.state_->section_path = path;
  converter.state_->vector = {};
}

bool Converter::reverse(const Source& source, const Sink& sink, const NoteSink* notes) {
  ConverterState& s = *state_;
  // Made once and kept for later calls; a converter that never goes back never allocates it.
  if (!s.reverse) s.reverse = std::make_unique<ReverseState>();
  start_stream(s, source, sink);
  reverse_document(s, *s.reverse, notes);
  return !s.report;
}

}  // namespace polytag
