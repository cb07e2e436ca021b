/*
 * Out-of-line halves of the slot stream, which uses one 64 KiB buffer as read-ahead for read slots
 * and as a gather buffer for write slots, with begin_ and end_ marking the unread or pending
 * bytes. While reading, the descriptor's position runs end_ - begin_ bytes ahead of the reader, so
 * remaining, skip and dropReadAhead correct for that gap with lseek.
 */
#include "files/slot_stream.h"

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace zarvo::files {

void SlotStream::attach(platform::os::File file, bool writing) {
  file_ = std::move(file);
  writing_ = writing;
  failed_ = false;
  begin_ = end_ = 0;
  // The buffer is made once and kept when the stream is attached again; begin_ = end_ = 0 means
  // nothing unread and nothing pending.
  if (!buffer_) buffer_ = std::make_unique<std::uint8_t[]>(kBufferBytes);
}

bool SlotStream::close() {
  // The file is closed even when the write-out failed; the result only reports the loss.
  const bool kept = !writing_ || flush();
  file_.close();
  begin_ = end_ = 0;
  return kept;
}

// ---- Reading --------------------------------------------------------------------------------------

bool SlotStream::refill() {
  begin_ = end_ = 0;
  const std::int64_t got = file_.read(buffer_.get(), kBufferBytes);
  if (got <= 0) return false;
  end_ = static_cast<std::size_t>(got);
  return true;
}

std::size_t SlotStream::readSlow(void* into, std::size_t size) {
  auto* out = static_cast<std::uint8_t*>(into);
  std::size_t done = 0;
  while (done < size) {
    if (begin_ == end_) {
      // Large reads go straight into the caller's memory once the buffer is empty.
      if (size - done >= kBufferBytes) {
        const std::int64_t got = file_.read(out + done, size - done);
        // One direct read of the rest: its count, with an error counted as 0, is added to what
        // came from the buffer.
        return done + static_cast<std::size_t>(std::max<std::int64_t>(got, 0));
      }
      if (!refill()) break;
    }
    const std::size_t n = std::min(size - done, end_ - begin_);
    std::memcpy(out + done, buffer_.get() + begin_, n);
    begin_ += n;
    done += n;
  }
  return done;
}

int SlotStream::peek() {
  if (begin_ == end_ && !refill()) return -1;
  return buffer_[begin_];
}

int SlotStream::readLine(std::string& line) {
  for (;;) {
    if (begin_ == end_ && !refill()) return -1;
    const std::uint8_t* start = buffer_.get() + begin_;
    const std::uint8_t* stop = buffer_.get() + end_;
    const std::uint8_t* p = start;
    while (p < stop && (*p >= 32 || *p == '\t')) ++p;
    line.append(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p - start));
    begin_ += static_cast<std::size_t>(p - start);
    // A line that spans refills is appended in parts; the stopping byte is taken and returned.
    if (p < stop) return buffer_[begin_++];
  }
}

std::uint64_t SlotStream::remaining() {
  const std::int64_t size = file_.size();
  const off_t at = ::lseek(file_.fd(), 0, SEEK_CUR);
  if (size < 0 || at < 0) return 0;
  // Example: size 1000 and descriptor offset 600 with 100 unread bytes give position 500 and 500
  // remaining.
  const std::int64_t position = at - static_cast<std::int64_t>(end_ - begin_);
  return size > position ? static_cast<std::uint64_t>(size - position) : 0;
}

bool SlotStream::skip(std::uint64_t count) {
  const std::uint64_t buffered = end_ - begin_;
  if (count <= buffered) {
    begin_ += count;
    return true;
  }
  const std::uint64_t left = remaining();
  const std::uint64_t moved = std::min(count, left);
  const off_t at = ::lseek(file_.fd(), 0, SEEK_CUR);
  begin_ = end_ = 0;
  // Lands at the reader's position plus moved: at 65536 with 100 buffered, skipping 1000 seeks to
  // 66436.
  if (at >= 0) file_.seek(at + static_cast<std::int64_t>(moved - buffered));
  return moved == count;
}

void SlotStream::dropReadAhead() {
  if (writing_ || !file_.ok() || begin_ == end_) return;
  const off_t at = ::lseek(file_.fd(), 0, SEEK_CUR);
  // Rewinds by the unread bytes so the next refill starts where the reader stands.
  if (at >= 0) file_.seek(at - static_cast<std::int64_t>(end_ - begin_));
  begin_ = end_ = 0;
}

// ---- Writing --------------------------------------------------------------------------------------

bool SlotStream::flush() {
  if (!writing_ || !file_.ok()) return !failed_;
  if (end_ > 0 && !file_.write(buffer_.get(), end_)) failed_ = true;
  // Pending bytes are dropped even when the write failed; failed_ stays set until the next attach.
  end_ = 0;
  return !failed_;
}

void SlotStream::writeSlow(const void* from, std::size_t size) {
  flush();
  if (size >= kBufferBytes) {
    if (!file_.write(from, size)) failed_ = true;
    return;
  }
  // After the flush the buffer is empty and size is below kBufferBytes, so it fits.
  std::memcpy(buffer_.get(), from, size);
  end_ = size;
}

}  // namespace zarvo::files
