#include "polytag/output_object.h"

#include <algorithm>
#include <cstring>
#include <utility>

// The whole output as the part so far foretells it from the input read:
// first a little less (an object that outgrows its room grows in place
// where it can, and one made larger than the last one freed would be
// mapped afresh by the C library each time, where one a little smaller is
// made in memory that the last one used), then, when it is outgrown, a
// little more, and never less than a quarter more than the room it had,
// so that an output is made again only a few times however its input
// changes. Room that is never written is never touched.
std::size_t room_for(std::size_t needed, std::size_t had, Progress progress) {
  double done = static_cast<double>(std::max<std::size_t>(*progress.done, 1));
  double total = std::max(static_cast<double>(progress.total), done);
  double foretold = static_cast<double>(needed) * (total / done);
  double room =
      had == 0 ? foretold * 0.875 : std::max(foretold * 1.0625, 1.25 * static_cast<double>(had));
  room = std::max(room, static_cast<double>(needed));
  if (room >= static_cast<double>(largest_room)) return std::max(needed, largest_room);
  return static_cast<std::size_t>(room);
}

bool BytesOutput::make_room(std::size_t size) {
  if (size <= room_) return true;
  return gil_.holding([&] {
    std::size_t room = room_for(size, room_, progress_);
    if (size > largest_room) return false;
    if (!bytes_) {
      bytes_ = PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(room));
    } else if (_PyBytes_Resize(&bytes_, static_cast<Py_ssize_t>(room)) < 0) {
      bytes_ = nullptr;  // _PyBytes_Resize let it go
    }
    if (!bytes_) {
      PyErr_Clear();  // the caller raises MemoryError
      return false;
    }
    room_ = room;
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
  if (size_ < room_ && _PyBytes_Resize(&bytes_, static_cast<Py_ssize_t>(size_)) < 0) {
    bytes_ = nullptr;
    return nullptr;
  }
  return std::exchange(bytes_, nullptr);
}
