// Music through libsndfile: WAV in every codec, AIFF, FLAC, Ogg Vorbis and Opus, MP3 and the
// rest libsndfile reads. The file is read through a descriptor we open, so libsndfile never
// opens a file by a name of its own (as it would for a resource fork beside the file).
#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/media/decoder_internal.h"

namespace zarvo::platform::media {
namespace {

// libsndfile's virtual I/O over a descriptor.
sf_count_t Length(void* fd) {
  struct stat st {};
  return fstat(*static_cast<int*>(fd), &st) == 0 ? static_cast<sf_count_t>(st.st_size) : 0;
}
sf_count_t Seek(sf_count_t offset, int whence, void* fd) {
  return static_cast<sf_count_t>(lseek(*static_cast<int*>(fd), static_cast<off_t>(offset), whence));
}
sf_count_t Read(void* out, sf_count_t count, void* fd) {
  const ssize_t n = ::read(*static_cast<int*>(fd), out, static_cast<std::size_t>(count));
  return n < 0 ? 0 : static_cast<sf_count_t>(n);
}
sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
sf_count_t Tell(void* fd) { return static_cast<sf_count_t>(lseek(*static_cast<int*>(fd), 0, SEEK_CUR)); }

SF_VIRTUAL_IO kDescriptorIo = {Length, Seek, Read, Write, Tell};

class SndfileDecoder final : public audio::StreamSource {
 public:
  explicit SndfileDecoder(int fd) : fd_(fd) {}
  ~SndfileDecoder() override {
    if (file_ != nullptr) sf_close(file_);
    close(fd_);
  }
  SndfileDecoder(const SndfileDecoder&) = delete;
  SndfileDecoder& operator=(const SndfileDecoder&) = delete;

  int channels() const override { return info_.channels; }
  int rate() const override { return info_.samplerate; }
  std::size_t read(float* out, std::size_t frames) override {
    if (!failure_.empty()) return 0;
    const sf_count_t n = sf_readf_float(file_, out, static_cast<sf_count_t>(frames));
    if (n < static_cast<sf_count_t>(frames) && sf_error(file_) != SF_ERR_NO_ERROR) failure_ = sf_strerror(file_);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
  }
  bool rewind() override {
    if (sf_seek(file_, 0, SEEK_SET) != 0) return false;
    failure_.clear();
    return true;
  }
  std::string failure() const override { return failure_; }

  // Reads the header; false with the reason when libsndfile does not know the file.
  bool open(std::string& reason) {
    file_ = sf_open_virtual(&kDescriptorIo, SFM_READ, &info_, &fd_);  // fd_ lives as long as file_
    if (file_ == nullptr) {
      reason = sf_strerror(nullptr);
      return false;
    }
    // Integer samples read as floats at full scale 1.0 (libsndfile's default, made explicit).
    sf_command(file_, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    return true;
  }

 private:
  int fd_;
  SNDFILE* file_ = nullptr;
  SF_INFO info_{};
  std::string failure_;
};

}  // namespace

std::unique_ptr<audio::StreamSource> OpenSndfile(const std::string& path, std::string& reason) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = "cannot be opened";
    return nullptr;
  }
  auto decoder = std::make_unique<SndfileDecoder>(fd);
  if (!decoder->open(reason)) return nullptr;
  return decoder;
}

}  // namespace zarvo::platform::media
