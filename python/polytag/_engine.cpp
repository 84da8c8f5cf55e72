// polytag._engine: the engine for Python, through engine/polytag.h alone.
// Each call makes its own Converter, reads the caller's text in place and
// converts with the GIL released, so that threads convert side by side.
// The public API, its types and its errors are polytag/__init__.py's; this
// module hands back plain values.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "engine/polytag.h"
#include "polytag/output_object.h"
#include "polytag/str_text.h"

namespace {

// The caller's text, read in place for the whole call: a str through its
// UTF-8 (made a block at a time), or the buffer of a bytes-like object,
// held so that a bytearray cannot be resized under the conversion. Its
// output comes back in its type: str for a str, bytes for bytes.
class Text final : public Progress {
 public:
  explicit Text(PyObject* object) : object_(object), is_str_(PyUnicode_Check(object)) {
    if (is_str_) {
#if PY_VERSION_HEX < 0x030C0000
      if (PyUnicode_READY(object) < 0) return;
#endif
      str_.emplace(object);
      ok_ = true;
    } else if (PyObject_CheckBuffer(object)) {
      ok_ = held_ = PyObject_GetBuffer(object, &view_, PyBUF_SIMPLE) == 0;
    } else {
      PyErr_Format(PyExc_TypeError, "text must be str or bytes, not %.100s",
                   Py_TYPE(object)->tp_name);
    }
  }
  ~Text() {
    if (held_) PyBuffer_Release(&view_);
  }
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;

  bool ok() const { return ok_; }
  bool is_str() const { return is_str_; }
  PyObject* object() const { return object_; }

  std::ptrdiff_t read(unsigned char* block, std::size_t size) {
    if (str_) return str_->read(block, size);
    std::size_t n = std::min(size, static_cast<std::size_t>(view_.len) - next_);
    std::memcpy(block, static_cast<const char*>(view_.buf) + next_, n);
    next_ += n;
    return static_cast<std::ptrdiff_t>(n);
  }

  std::unique_ptr<Output> output(Gil& gil) const {
    if (str_) return std::make_unique<StrOutput>(gil, *this);
    return std::make_unique<BytesOutput>(gil, *this);
  }

  // The engine's run that reads the text, for as long as it does (null after).
  void follow(const polytag::Converter* converter) { converter_ = converter; }
  // What the engine has taken in, not what it has read: the source runs a
  // block ahead, and an output foretold from that falls short at first.
  std::size_t done() const override {
    std::uint64_t bytes = converter_ ? converter_->consumed() : 0;
    return str_ ? str_->characters_in(bytes) : static_cast<std::size_t>(bytes);
  }
  std::size_t total() const override {
    return str_ ? str_->length() : static_cast<std::size_t>(view_.len);
  }

 private:
  PyObject* object_;
  bool is_str_;
  bool ok_ = false;
  bool held_ = false;
  std::optional<StrReader> str_;
  Py_buffer view_{};
  std::size_t next_ = 0;
  const polytag::Converter* converter_ = nullptr;
};

std::ptrdiff_t read_text(void* context, unsigned char* block, std::size_t size) {
  return static_cast<Text*>(context)->read(block, size);
}

// Output that cannot grow is a refused write, which stops the conversion
// with write_failed; the caller turns that into MemoryError. The output
// goes straight into the object that the call returns.
bool keep(void* context, const char* bytes, std::size_t size) {
  return static_cast<Output*>(context)->write(bytes, size);
}

// A note as the Python side takes it, made without the GIL, at the place
// that polytag-filter gives it.
struct PlainNote {
  polytag::Place place;
  polytag::Severity severity;
  const char* name;  // null for an error
  std::string message;
};

bool keep_note(void* context, const polytag::Note& note) {
  try {
    static_cast<std::vector<PlainNote>*>(context)->push_back(
        {polytag::place_of(note), polytag::severity_of(note.kind), polytag::name_of(note.kind),
         polytag::shown_message(note)});
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// What one call of the engine leaves: its output, its notes and its report.
struct Run {
  Gil gil;
  std::unique_ptr<Output> output;  // for a conversion or the way back
  std::vector<PlainNote> notes;
  polytag::Report report;
  bool done = false;
  bool out_of_memory = false;
};

enum class Job { convert, check, reverse };

// Output::rooms_made of this thread's last conversion or way back.
thread_local int last_rooms_made = 0;

// The engine's work, with the GIL released: it touches no Python object,
// and its output takes the GIL back only to make its object.
void run_engine(Job job, const polytag::Options& options, Text& text, const char* path, Run& run) {
  try {
    if (job != Job::check) run.output = text.output(run.gil);
  } catch (const std::bad_alloc&) {
    run.out_of_memory = true;
    return;
  }
  run.gil.let_go();
  try {
    polytag::Converter converter(options);
    text.follow(&converter);
    polytag::Source source{read_text, &text, path};
    polytag::Sink sink{keep, run.output.get(), "the output"};
    if (run.output) sink.block = run.output->block();
    polytag::NoteSink notes{keep_note, &run.notes, "the notes"};
    if (job == Job::convert) run.done = converter.convert(source, sink);
    if (job == Job::check) run.done = converter.check(source, notes);
    if (job == Job::reverse) run.done = converter.reverse(source, sink, &notes);
    run.report = converter.report();
    // The only write that fails is a block that could not be had.
    run.out_of_memory = run.report.kind == polytag::ReportKind::write_failed;
  } catch (const std::bad_alloc&) {
    run.out_of_memory = true;
  }
  text.follow(nullptr);
  if (run.output) last_rooms_made = run.output->rooms_made();
  run.gil.take_back();
}

// A str with a lone surrogate fails to read: Python's encoder says why.
bool unreadable(const Run& run, const Text& text) {
  if (run.report.kind != polytag::ReportKind::read_failed) return false;
  Py_ssize_t size;
  if (PyUnicode_AsUTF8AndSize(text.object(), &size))
    PyErr_SetString(PyExc_SystemError, "polytag could not read its text");
  return true;
}

// The columns that the caller counts: a str's characters (code points),
// which its index counts, or the bytes of bytes; the engine counts bytes.
// For a str each line is found, and made UTF-8, once for all its places.
class CallerColumns {
 public:
  explicit CallerColumns(const Text& text) : str_(text.is_str() ? text.object() : nullptr) {}
  ~CallerColumns() { Py_XDECREF(line_utf8_); }
  CallerColumns(const CallerColumns&) = delete;
  CallerColumns& operator=(const CallerColumns&) = delete;

  // The column of `at` in the caller's unit, or -1 with an exception set.
  long long of(polytag::Place at) {
    if (!str_) return at.column;
    if (at.line != line_ && !hold_line(at.line)) return -1;
    return convert_column(walk_, at.column, polytag::ColumnUnit::byte,
                          polytag::ColumnUnit::character);
  }

 private:
  // Lines end at '\n', as the engine counts them.
  bool hold_line(std::int64_t line) {
    const Py_ssize_t length = PyUnicode_GET_LENGTH(str_);
    if (line < line_ || line_ == 0) {
      line_ = 1;
      start_ = 0;
    }
    for (; line_ < line && start_ < length; ++line_) {
      Py_ssize_t end = PyUnicode_FindChar(str_, '\n', start_, length, 1);
      if (end == -2) return false;
      start_ = end < 0 ? length : end + 1;
    }
    line_ = line;
    Py_ssize_t end = PyUnicode_FindChar(str_, '\n', start_, length, 1);
    if (end == -2) return false;
    PyObject* part = PyUnicode_Substring(str_, start_, end < 0 ? length : end);
    Py_CLEAR(line_utf8_);
    line_utf8_ = part ? PyUnicode_AsUTF8String(part) : nullptr;
    Py_XDECREF(part);
    if (!line_utf8_) {
      line_ = 0;
      return false;
    }
    walk_ = {
        {PyBytes_AS_STRING(line_utf8_), static_cast<std::size_t>(PyBytes_GET_SIZE(line_utf8_))}};
    return true;
  }

  PyObject* str_;          // null for bytes
  std::int64_t line_ = 0;  // the line held, 0 for none
  Py_ssize_t start_ = 0;   // where it starts in str_
  PyObject* line_utf8_ = nullptr;
  polytag::ColumnWalk walk_;  // along line_utf8_
};

// (path, line, column, message, byte_column) of the report that stopped a
// conversion, at the place that polytag-filter gives it.
PyObject* report_tuple(const polytag::Report& report, const char* path, CallerColumns& columns) {
  polytag::Place at = polytag::place_of(report);
  long long column = columns.of(at);
  if (column < 0) return nullptr;
  return Py_BuildValue("(sLLsL)", report.path ? report.path : path, static_cast<long long>(at.line),
                       column, polytag::shown_message(report).c_str(),
                       static_cast<long long>(at.column));
}

// [(path, line, column, severity, name, message, byte_column), ...]
PyObject* note_list(const std::vector<PlainNote>& notes, const char* path, CallerColumns& columns) {
  PyObject* list = PyList_New(static_cast<Py_ssize_t>(notes.size()));
  for (std::size_t i = 0; list && i < notes.size(); ++i) {
    const PlainNote& n = notes[i];
    long long column = columns.of(n.place);
    PyObject* item = column < 0
                         ? nullptr
                         : Py_BuildValue("(sLLszsL)", path, static_cast<long long>(n.place.line),
                                         column, polytag::name_of(n.severity), n.name,
                                         n.message.c_str(), static_cast<long long>(n.place.column));
    if (!item) {
      Py_CLEAR(list);
      break;
    }
    PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), item);
  }
  return list;
}

// A run's end as Python sees it: false with an exception set after a
// failure that is no report of the text.
bool finished(const Run& run, const Text& text) {
  if (run.out_of_memory) {
    PyErr_NoMemory();
    return false;
  }
  return !unreadable(run, text);
}

// The options from [(name, value), ...] of str, which polytag/__init__.py
// makes of its keywords; false with ValueError set, in the words of the
// engine's table, when it refuses one.
bool settings(PyObject* list, polytag::Options& options) {
  PyObject* items = PySequence_Fast(list, "settings must be a list");
  if (!items) return false;
  std::vector<polytag::Setting> given;
  bool ok = true;
  for (Py_ssize_t i = 0; ok && i < PySequence_Fast_GET_SIZE(items); ++i) {
    const char *name, *value;
    Py_ssize_t name_size, value_size;
    ok = PyArg_ParseTuple(PySequence_Fast_GET_ITEM(items, i), "s#s#:settings", &name, &name_size,
                          &value, &value_size);
    if (ok) {
      given.push_back({{name, static_cast<std::size_t>(name_size)},
                       {value, static_cast<std::size_t>(value_size)}});
    }
  }
  if (ok) {
    std::string error = polytag::set_options(options, {given.data(), given.size()});
    if (!error.empty()) {
      PyErr_SetString(PyExc_ValueError, error.c_str());
      ok = false;
    }
  }
  Py_DECREF(items);
  return ok;
}

const char convert_doc[] =
    "convert(text, settings, path) -> (output, report)\n--\n\n"
    "The conversion; report is None, or (path, line, column, message, byte_column),\n"
    "the column in characters for a str.";

PyObject* convert(PyObject*, PyObject* args) {
  PyObject *object, *given;
  const char* path;
  polytag::Options options;
  if (!PyArg_ParseTuple(args, "OOs:convert", &object, &given, &path)) return nullptr;
  if (!settings(given, options)) return nullptr;
  Text text(object);
  if (!text.ok()) return nullptr;
  Run run;
  run_engine(Job::convert, options, text, path, run);
  if (!finished(run, text)) return nullptr;
  CallerColumns columns(text);
  PyObject* result = run.done ? run.output->take() : report_tuple(run.report, path, columns);
  if (!result) return nullptr;
  return run.done ? Py_BuildValue("(NO)", result, Py_None) : Py_BuildValue("(ON)", Py_None, result);
}

const char check_doc[] =
    "check(text, settings, path, silenced) -> notes\n--\n\n"
    "The notes of a check: [(path, line, column, severity, name, message,\n"
    "byte_column), ...], the column in characters for a str; silenced names\n"
    "the warnings left out, joined by commas, as -Wno-NAME does.";

PyObject* check(PyObject*, PyObject* args) {
  PyObject *object, *given;
  const char* path;
  const char* silenced = "";
  Py_ssize_t silenced_size = 0;
  polytag::Options options;
  if (!PyArg_ParseTuple(args, "OOs|s#:check", &object, &given, &path, &silenced, &silenced_size))
    return nullptr;
  if (!settings(given, options)) return nullptr;
  if (silenced_size > 0) {
    std::string error = polytag::silence_warnings(
        options, std::string_view(silenced, static_cast<std::size_t>(silenced_size)));
    if (!error.empty()) {
      PyErr_SetString(PyExc_ValueError, error.c_str());
      return nullptr;
    }
  }
  Text text(object);
  if (!text.ok()) return nullptr;
  Run run;
  run_engine(Job::check, options, text, path, run);
  if (!finished(run, text)) return nullptr;
  CallerColumns columns(text);
  return note_list(run.notes, path, columns);
}

const char reverse_doc[] =
    "reverse(text, settings, path) -> (output, notes)\n--\n\n"
    "The way back, and its warnings as check gives them.";

PyObject* reverse(PyObject*, PyObject* args) {
  PyObject *object, *given;
  const char* path;
  polytag::Options options;
  if (!PyArg_ParseTuple(args, "OOs:reverse", &object, &given, &path)) return nullptr;
  if (!settings(given, options)) return nullptr;
  Text text(object);
  if (!text.ok()) return nullptr;
  Run run;
  run_engine(Job::reverse, options, text, path, run);
  if (!finished(run, text)) return nullptr;
  PyObject* output = run.output->take();
  CallerColumns columns(text);
  PyObject* notes = output ? note_list(run.notes, path, columns) : nullptr;
  if (!notes) {
    Py_XDECREF(output);
    return nullptr;
  }
  return Py_BuildValue("(NN)", output, notes);
}

const char diagnostic_line_doc[] =
    "diagnostic_line(path, line, column, severity, name, message) -> str\n--\n\n"
    "The line polytag-filter writes for a note.";

PyObject* diagnostic_line(PyObject*, PyObject* args) {
  const char *path, *severity_word, *name, *message;
  long long line, column;
  if (!PyArg_ParseTuple(args, "sLLszs:diagnostic_line", &path, &line, &column, &severity_word,
                        &name, &message))
    return nullptr;
  for (polytag::Severity severity :
       {polytag::Severity::error, polytag::Severity::warning, polytag::Severity::note}) {
    if (std::strcmp(severity_word, polytag::name_of(severity)) == 0) {
      std::string text = polytag::diagnostic_line(path, {line, column}, severity, name, message);
      return PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
    }
  }
  PyErr_Format(PyExc_ValueError, "no severity '%s'", severity_word);
  return nullptr;
}

const char rooms_made_doc[] =
    "rooms_made() -> int\n--\n\n"
    "How many times this thread's last convert or reverse made its output's object\n"
    "or made it larger: a few at most, whatever the text (for the package's tests).";

PyObject* rooms_made(PyObject*, PyObject*) { return PyLong_FromLong(last_rooms_made); }

PyMethodDef methods[] = {
    {"convert", convert, METH_VARARGS, convert_doc},
    {"check", check, METH_VARARGS, check_doc},
    {"reverse", reverse, METH_VARARGS, reverse_doc},
    {"diagnostic_line", diagnostic_line, METH_VARARGS, diagnostic_line_doc},
    {"rooms_made", rooms_made, METH_NOARGS, rooms_made_doc},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef module = {
    PyModuleDef_HEAD_INIT,
    "polytag._engine",
    "polytag's engine; use the functions of the polytag module.",
    0,
    methods,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace

PyMODINIT_FUNC PyInit__engine() {
  PyObject* m = PyModule_Create(&module);
  if (m && PyModule_AddStringConstant(m, "version", POLYTAG_VERSION) < 0) Py_CLEAR(m);
  return m;
}
