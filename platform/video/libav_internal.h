// What the video layer's files share over libav: owners of its objects, the guarded way every
// file is opened, decoders with bounded threads and the reader that pulls one stream's frames.
// Included by platform/video only.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <memory>
#include <string>

namespace zarvo::platform::video {

// ---- Owners ---------------------------------------------------------------------------------------
struct FormatCloser {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecFreer {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;

// libav's text for an error code.
std::string ErrorText(int code);

// Opens the file with the file protocol only and the demuxers of plain media containers
// (nothing that reads playlists, concatenations or references to other files), and reads its
// stream information. Null with the reason.
FormatPtr OpenInput(const std::string& path, std::string& reason);

// The best stream of the type, or -1.
int BestStream(AVFormatContext* format, AVMediaType type);

// A decoder for the stream, with at most two threads and pictures of at most
// kLargestPicture squared pixels. Null with the reason.
CodecPtr OpenDecoder(const AVStream* stream, std::string& reason);

// The decoded frames of one stream of a file, in order; packets of other streams are skipped.
class FrameReader {
 public:
  FrameReader(FormatPtr format, int stream, CodecPtr codec);

  // The next frame into `frame`; false at the end of the stream, or when decoding has failed
  // for good (then failure() says why). A damaged packet alone is skipped.
  bool next(AVFrame* frame);
  // Back to the stream's start; false when the file cannot seek.
  bool rewind();

  AVFormatContext* format() const { return format_.get(); }
  AVStream* stream() const { return format_->streams[index_]; }
  AVCodecContext* codec() const { return codec_.get(); }
  const std::string& failure() const { return failure_; }

 private:
  FormatPtr format_;
  int index_;
  CodecPtr codec_;
  PacketPtr packet_;
  bool draining_ = false;
  int damaged_ = 0;  // damaged packets in a row
  std::string failure_;
};

// Opens the file's best stream of the type with its decoder. Null with the reason.
std::unique_ptr<FrameReader> OpenReader(const std::string& path, AVMediaType type, std::string& reason);

}  // namespace zarvo::platform::video
