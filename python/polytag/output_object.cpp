/*
 * Collects output directly in one Python bytes object. A write that fits the room at hand is
 * copied without the GIL; only growth takes it. Taking the result needs the GIL held and cuts off
 * the spare room.
 */
#include "polytag/output_object.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/polytag.h"

// A forecast above largest_room is cut to it, unless `needed` itself is larger: with a limit of
// 100, needing 10 and foretelling 250 gives 100.
std::size_t room_for(std::size_t needed, std::size_t had, const Progress& progress) {
  return std::min(polytag::output_room(needed, had, progress.done(), progress.total()),
                  std::max(needed, largest_room));
}

bool BytesOutput::make_room(std::size_t size) {
  if (size <= room_) return true;
  return gil_.holding([&] {
    std::size_t room = room_for(size, room_, progress_);
    if (size > largest_room) return false;
    if (!bytes_) {
      // The new bytes are uninitialised; only the first size_ of them hold output.
      bytes_ = PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(room));
    } else if (_PyBytes_Resize(&bytes_, static_cast<Py_ssize_t>(room)) < 0) {
      bytes_ = nullptr;  // _PyBytes_Resize let it go
    }
    if (!bytes_) {
      PyErr_Clear();  // the caller raises MemoryError
      return false;
    }
    room_ = room;
    ++rooms_made_;
    return true;
  });
}

bool BytesOutput::write(const char* bytes, std::size_t size) {
  if (!make_room(size_ + size)) return false;
  std::memcpy(PyBytes_AS_STRING(bytes_) + size_, bytes, size);
  size_ += size;
  return true;
}

PyObject* BytesOutput::take() {
  if (!bytes_) return PyBytes_FromStringAndSize(nullptr, 0);
  // Here the exception stays set, for the null returned to Python.
  if (size_ < room_ && _PyBytes_Resize(&bytes_, static_cast<Py_ssize_t>(size_)) < 0) {
    bytes_ = nullptr;
    return nullptr;
  }
  return std::exchange(bytes_, nullptr);
}
