// The buffered file behind a file slot: reads come from a read-ahead buffer, writes gather in a
// buffer written out when it fills, when the slot closes and when the program ends. Small
// values take the inline paths; everything else goes through the out-of-line ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "platform/os/file.h"

namespace zarvo::files {

class SlotStream {
 public:
  static constexpr std::size_t kBufferBytes = 64 * 1024;

  bool open() const { return file_.ok(); }
  bool writing() const { return writing_; }
  void attach(platform::os::File file, bool writing);
  // Writes out what is buffered (write slots) and closes; false when buffered bytes were lost.
  bool close();

  // ---- Reading ----------------------------------------------------------------------------------
  // Up to `size` bytes; fewer only at the end of the file (or on an error).
  std::size_t read(void* into, std::size_t size) {
    if (end_ - begin_ >= size) {
      std::memcpy(into, buffer_.get() + begin_, size);
      begin_ += size;
      return size;
    }
    return readSlow(into, size);
  }
  // The next byte without taking it, -1 at the end.
  int peek();
  // The bytes of a line up to (not including) the first byte that is below 32 and not a tab,
  // appended to `line`; then that byte, taken, or -1 when the file ended first.
  int readLine(std::string& line);
  // Moves on by `count` bytes, stopping at the end of the file; false when it got there first.
  bool skip(std::uint64_t count);
  // Bytes between the position and the end of the file.
  std::uint64_t remaining();
  // Forgets the read-ahead (after the file changed by name); the position stays.
  void dropReadAhead();

  // ---- Writing ----------------------------------------------------------------------------------
  void write(const void* from, std::size_t size) {
    if (kBufferBytes - end_ >= size) {
      std::memcpy(buffer_.get() + end_, from, size);
      end_ += size;
      return;
    }
    writeSlow(from, size);
  }
  // Writes out the buffer; false when bytes were lost (now or at an earlier write-out).
  bool flush();

  // The descriptor, for whole-file questions (size) only.
  platform::os::File& file() { return file_; }

 private:
  std::size_t readSlow(void* into, std::size_t size);
  bool refill();
  void writeSlow(const void* from, std::size_t size);

  platform::os::File file_;
  bool writing_ = false;
  bool failed_ = false;                      // a write-out lost bytes
  std::unique_ptr<std::uint8_t[]> buffer_;   // kBufferBytes
  std::size_t begin_ = 0, end_ = 0;          // unread bytes (reading), or bytes to write (writing)
};

}  // namespace zarvo::files
