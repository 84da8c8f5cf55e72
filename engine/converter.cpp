// The public face of the engine: a run's state record behind a Converter.
#include "engine/checks.h"
#include "engine/document.h"
#include "engine/reverse.h"
#include "engine/section_steps.h"

namespace polytag {

ConverterState::ConverterState() = default;
ConverterState::~ConverterState() = default;

Converter::Converter(const Options& options) : state_(std::make_unique<ConverterState>()) {
  state_->options = options;
  state_->steps = &steps_for(options.form, options.notation);
}

Converter::~Converter() = default;

const Report& Converter::report() const { return state_->report; }
const Options& Converter::options() const { return state_->options; }

Report Converter::report_here(ReportKind kind, std::string value) {
  return polytag::report_here(*state_, kind, std::move(value));
}

// A note sink that cannot take a note is the end of the run, as a full disk is.
static void stop_on_failed_notes(ConverterState& s) {
  if (s.notes.failed) stop(s, ReportKind::write_failed, s.notes.sink.name);
}

bool Converter::convert(const Source& source, const Sink& sink, const NoteSink* notes) {
  ConverterState& s = *state_;
  start_stream(s, source, sink);
  s.checking = s.options.check && notes;
  if (s.checking) start_notes(s.notes, *notes);
  convert_document(s);
  if (s.checking) stop_on_failed_notes(s);
  return !s.report;
}

static bool discard(void*, const char*, std::size_t) { return true; }

bool Converter::check(const Source& source, const NoteSink& notes) {
  ConverterState& s = *state_;
  bool was = s.options.check;
  s.options.check = true;
  bool done = convert(source, {discard, nullptr, "-"}, &notes);
  s.options.check = was;
  return done;
}

void set_section_path(Converter& converter, SectionPath path) {
  converter.state_->section_path = path;
  converter.state_->vector = {};
}

bool Converter::reverse(const Source& source, const Sink& sink, const NoteSink* notes) {
  ConverterState& s = *state_;
  if (!s.reverse) s.reverse = std::make_unique<ReverseState>();
  start_stream(s, source, sink);
  reverse_document(s, *s.reverse, notes);
  return !s.report;
}

}  // namespace polytag
