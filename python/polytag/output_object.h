// The engine's output written straight into the object that a call returns
// (a str or bytes), made once with room for the whole output as the input
// converted so far foretells it and grown a few times at most, so that no copy
// of the output is held beside it and its memory is touched once.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>

// The GIL, let go while the engine works and taken back for the moment in
// which an output makes or grows its object.
class Gil {
 public:
  void let_go() { state_ = PyEval_SaveThread(); }
  void take_back() {
    PyEval_RestoreThread(state_);
    state_ = nullptr;
  }
  // `job()` with the GIL held; its result.
  template <class Job>
  bool holding(Job job) {
    if (!state_) return job();
    take_back();
    bool done = job();
    let_go();
    return done;
  }

 private:
  PyThreadState* state_ = nullptr;  // null while held
};

// How far the engine has come through its input, in the input's units (a
// str's characters, or bytes), which the output's room is foretold from.
class Progress {
 public:
  virtual std::size_t done() const = 0;  // taken in by the engine, not just read
  virtual std::size_t total() const = 0;

 protected:
  ~Progress() = default;
};

// The room, in the output's units, for an output that must hold `needed`
// now and had `had`: polytag::output_room, within what Python can make.
std::size_t room_for(std::size_t needed, std::size_t had, const Progress& progress);

// The largest room asked of Python, which an object of four-byte
// characters still fits.
constexpr std::size_t largest_room = static_cast<std::size_t>(PY_SSIZE_T_MAX) / 8;

// A conversion's output, as the engine's sink writes it (without the GIL).
class Output {
 public:
  explicit Output(Gil& gil, const Progress& progress) : gil_(gil), progress_(progress) {}
  virtual ~Output() = default;
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  // False when memory ran out.
  virtual bool write(const char* bytes, std::size_t size) = 0;
  // With the GIL, once, after the engine's run: the object, or null with
  // an exception set.
  virtual PyObject* take() = 0;
  // The engine's writes' size that suits the output (polytag::Sink::block).
  virtual std::size_t block() const { return 0; }
  // How many times the object was made or made larger: a few at most,
  // whatever the text (the tests hold the package to it).
  int rooms_made() const { return rooms_made_; }

 protected:
  Gil& gil_;
  const Progress& progress_;
  int rooms_made_ = 0;
};

// The output of bytes, as bytes.
class BytesOutput final : public Output {
 public:
  using Output::Output;
  ~BytesOutput() override { Py_XDECREF(bytes_); }  // with the GIL
  bool write(const char* bytes, std::size_t size) override;
  PyObject* take() override;

 private:
  bool make_room(std::size_t size);
  PyObject* bytes_ = nullptr;
  std::size_t size_ = 0, room_ = 0;
};
