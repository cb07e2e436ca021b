// Opening untrusted media files through libav, and reading one stream's decoded frames.
#include "platform/video/libav_internal.h"

extern "C" {
#include <libavutil/log.h>
}

#include "platform/video/video.h"

namespace zarvo::platform::video {
namespace {

// Demuxers of plain media containers and streams. Left out on purpose: playlists and manifests
// (hls, dash, webm_dash_manifest), concatenation (concat), image sequences (image2), metadata
// and network descriptions (ffmetadata, sdp, rtsp): each can make libav open other files or
// addresses than the one named.
constexpr const char* kDemuxers =
    "matroska,mov,avi,mpeg,mpegts,mpegvideo,m4v,h264,hevc,ogg,flv,asf,wav,w64,mp3,aac,ac3,flac,aiff,caf,"
    "ivf,mjpeg,gif,nut,yuv4mpegpipe,dv,wv,amr,au";

constexpr int kDecoderThreads = 2;
constexpr int kDamagedPacketsInARow = 32;  // then the stream counts as undecodable

// libav's own log lines stay quiet: a file that cannot be played says why through us.
void QuietLibav() {
  static const bool once = [] {
    av_log_set_level(AV_LOG_QUIET);
    return true;
  }();
  (void)once;
}

}  // namespace

std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

FormatPtr OpenInput(const std::string& path, std::string& reason) {
  QuietLibav();
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  av_dict_set(&options, "format_whitelist", kDemuxers, 0);
  av_dict_set(&options, "enable_drefs", "0", 0);  // MP4 data references name other files
  AVFormatContext* raw = nullptr;
  // "file:" keeps a name with a colon in it from being read as another protocol.
  const int opened = avformat_open_input(&raw, ("file:" + path).c_str(), nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) {
    reason = ErrorText(opened);
    return nullptr;
  }
  FormatPtr format(raw);
  const int found = avformat_find_stream_info(format.get(), nullptr);
  if (found < 0) {
    reason = ErrorText(found);
    return nullptr;
  }
  return format;
}

int BestStream(AVFormatContext* format, AVMediaType type) {
  const int index = av_find_best_stream(format, type, -1, -1, nullptr, 0);
  return index >= 0 ? index : -1;
}

CodecPtr OpenDecoder(const AVStream* stream, std::string& reason) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (codec == nullptr) {
    reason = "no decoder for the stream's codec";
    return nullptr;
  }
  CodecPtr context(avcodec_alloc_context3(codec));
  if (!context || avcodec_parameters_to_context(context.get(), stream->codecpar) < 0) {
    reason = "the decoder refused the stream's parameters";
    return nullptr;
  }
  context->pkt_timebase = stream->time_base;
  context->thread_count = kDecoderThreads;
  context->max_pixels = static_cast<std::int64_t>(kLargestPicture) * kLargestPicture;
  const int opened = avcodec_open2(context.get(), codec, nullptr);
  if (opened < 0) {
    reason = ErrorText(opened);
    return nullptr;
  }
  return context;
}

FrameReader::FrameReader(FormatPtr format, int stream, CodecPtr codec)
    : format_(std::move(format)), index_(stream), codec_(std::move(codec)), packet_(av_packet_alloc()) {}

bool FrameReader::next(AVFrame* frame) {
  if (!failure_.empty() || !packet_) return false;
  while (true) {
    const int received = avcodec_receive_frame(codec_.get(), frame);
    if (received == 0) {
      damaged_ = 0;
      return true;
    }
    if (received == AVERROR_EOF) return false;
    if (received != AVERROR(EAGAIN)) {
      // A picture or block that does not decode is skipped, up to a limit.
      if (++damaged_ > kDamagedPacketsInARow) {
        failure_ = ErrorText(received);
        return false;
      }
      continue;
    }
    if (draining_) return false;
    const int read = av_read_frame(format_.get(), packet_.get());
    if (read < 0) {  // the end of the file, or a file cut short: what was read plays out
      draining_ = true;
      avcodec_send_packet(codec_.get(), nullptr);
      continue;
    }
    if (packet_->stream_index == index_) {
      const int sent = avcodec_send_packet(codec_.get(), packet_.get());
      if (sent < 0 && sent != AVERROR(EAGAIN) && ++damaged_ > kDamagedPacketsInARow) {
        failure_ = ErrorText(sent);
        av_packet_unref(packet_.get());
        return false;
      }
    }
    av_packet_unref(packet_.get());
  }
}

bool FrameReader::rewind() {
  const AVStream* s = stream();
  const std::int64_t start = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
  if (av_seek_frame(format_.get(), index_, start, AVSEEK_FLAG_BACKWARD) < 0) return false;
  avcodec_flush_buffers(codec_.get());
  draining_ = false;
  damaged_ = 0;
  failure_.clear();
  return true;
}

std::unique_ptr<FrameReader> OpenReader(const std::string& path, AVMediaType type, std::string& reason) {
  FormatPtr format = OpenInput(path, reason);
  if (!format) return nullptr;
  const int index = BestStream(format.get(), type);
  if (index < 0) {
    reason = type == AVMEDIA_TYPE_VIDEO ? "the file has no pictures" : "the file has no sound";
    return nullptr;
  }
  CodecPtr codec = OpenDecoder(format->streams[index], reason);
  if (!codec) return nullptr;
  return std::make_unique<FrameReader>(std::move(format), index, std::move(codec));
}

}  // namespace zarvo::platform::video
