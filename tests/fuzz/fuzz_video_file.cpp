// Video files of arbitrary bytes through the video layer, opened with the same guards as
// LoadAnimation (the file protocol, plain containers, bounded pictures): the first pictures
// decoded and converted at their own size and at another, and the first of the sound.
#include <cstdint>
#include <vector>

#include "platform/video/video.h"
#include "tests/fuzz/input_file.h"

namespace {

namespace video = zarvo::platform::video;

void Nothing() {}

// A few pictures at increasing times, at the size asked for.
void Pictures(video::Video& v, int width, int height) {
  v.setOutputSize(width, height);
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (double t : {0.0, 0.05, 0.2, 0.5}) {
    v.takeDue(t, {rows.data(), width * 4, width, height});
    if (v.finished(t)) break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const zarvo::fuzz::InputFile file("video", Nothing);
  file.write(data, size);

  std::string reason;
  video::OpenOptions options;
  options.largestWidth = options.largestHeight = 1024;  // the fuzzer's memory stays bounded
  options.decodeAhead = false;
  if (auto v = video::OpenVideo(file.path(), options, reason)) {
    const video::VideoInfo info = v->info();
    if (info.width <= 0 || info.height <= 0 || info.width > 1024 || info.height > 1024) std::abort();
    Pictures(*v, info.width, info.height);
    v->rewind();
    Pictures(*v, 17, 9);
  }
  if (auto sound = video::OpenSound(file.path(), reason)) {
    std::vector<float> frames(4096 * static_cast<std::size_t>(sound->channels()));
    sound->read(frames.data(), 4096);
    sound->rewind();
    sound->read(frames.data(), 1000);
  }
  return 0;
}
