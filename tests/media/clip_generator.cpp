/*
 * Writes short synthetic test clips with libav: a picture stream, either lossless FFV1 in BGR0 or
 * MPEG-4 in YUV 4:2:0, and when asked a mono 16-bit PCM sine tone. WriteClip sets up the
 * container, then the encoders and streams, opens the file and writes the header. It then encodes
 * every picture and drains that encoder before doing the same for the sound in blocks, and ends
 * with the trailer. Plain frames show one colour each with a white square that steps 4 pixels
 * right per frame; textured frames show a drifting grainy gradient. Every failure returns false
 * with a message in the caller's string, and Output releases the container on each early return.
 */
#include "tests/media/clip_generator.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/video/libav_internal.h"

namespace zarvo::testing {
namespace {

// Twelve colours far enough apart that a lossy codec keeps them distinct.
constexpr std::uint32_t kColours[] = {0xC82828, 0x28C828, 0x2828C8, 0xC8C828, 0x28C8C8, 0xC828C8,
                                      0xDC781E, 0x7828B4, 0x808080, 0x1E8C8C, 0x8C5A28, 0xE696AA};

// Owns the container for WriteClip's lifetime, closing the file first if avio_open got that far.
struct Output {
  AVFormatContext* format = nullptr;
  ~Output() {
    if (format == nullptr) return;
    if (format->pb != nullptr) avio_closep(&format->pb);
    avformat_free_context(format);
  }
};
using platform::video::CodecPtr;
using platform::video::FramePtr;
using platform::video::PacketPtr;

// Always returns false so callers can return it directly; libav's text is appended only for
// negative codes.
bool Fail(std::string& error, const std::string& what, int code = 0) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  if (code < 0) av_strerror(code, text, sizeof text);
  error = what + (code < 0 ? std::string(": ") + text : "");
  return false;
}

// Sends a frame (null: the end) to the encoder and writes every packet it gives.
bool Encode(AVFormatContext* format, AVCodecContext* codec, AVStream* stream, const AVFrame* frame, std::string& error) {
  // A null frame puts the encoder into draining mode, so the loop then empties it until EOF.
  int r = avcodec_send_frame(codec, frame);
  if (r < 0) return Fail(error, "encoding", r);
  PacketPtr packet(av_packet_alloc());
  while ((r = avcodec_receive_packet(codec, packet.get())) == 0) {
    // Packets carry codec time (1 / fps or 1 / rate); the muxer needs the stream's time base,
    // which the header may have changed.
    av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    if ((r = av_interleaved_write_frame(format, packet.get())) < 0) return Fail(error, "writing", r);
  }
  // EAGAIN means the encoder wants more input and EOF means it is fully drained; both are normal
  // ends.
  return r == AVERROR(EAGAIN) || r == AVERROR_EOF ? true : Fail(error, "encoding", r);
}

CodecPtr PictureEncoder(const ClipPlan& plan, const AVFormatContext* format, std::string& error) {
  const bool rgb = plan.codec == ClipPlan::Codec::Ffv1Rgb;
  // FFV1 keeps the RGB clip lossless; the YUV clip is lossy MPEG-4.
  const AVCodec* codec = avcodec_find_encoder(rgb ? AV_CODEC_ID_FFV1 : AV_CODEC_ID_MPEG4);
  if (codec == nullptr) {
    Fail(error, "no picture encoder");
    return nullptr;
  }
  CodecPtr c(avcodec_alloc_context3(codec));
  c->width = plan.width;
  c->height = plan.height;
  c->time_base = {1, plan.fps};
  c->framerate = {plan.fps, 1};
  c->pix_fmt = rgb ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_YUV420P;
  // One keyframe per second of frames.
  c->gop_size = plan.fps;
  if (!rgb) {  // the best quality MPEG-4 Part 2 has: quantiser 2
    c->flags |= AV_CODEC_FLAG_QSCALE;
    c->global_quality = FF_QP2LAMBDA * 2;
  }
  // Containers that need codec headers up front get them in extradata rather than in the stream.
  if (format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const int r = avcodec_open2(c.get(), codec, nullptr);
  if (r < 0) {
    Fail(error, "opening the picture encoder", r);
    return nullptr;
  }
  return c;
}

CodecPtr SoundEncoder(const ClipPlan& plan, const AVFormatContext* format, std::string& error) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
  CodecPtr c(avcodec_alloc_context3(codec));
  c->sample_fmt = AV_SAMPLE_FMT_S16;
  c->sample_rate = plan.soundRate;
  av_channel_layout_default(&c->ch_layout, 1);
  c->time_base = {1, plan.soundRate};
  if (format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const int r = avcodec_open2(c.get(), codec, nullptr);
  if (r < 0) {
    Fail(error, "opening the sound encoder", r);
    return nullptr;
  }
  return c;
}

// A textured picture's pixel: a grain over a gradient that drifts with the frame.
std::uint32_t TexturedPixel(int k, int x, int y) {
  // The % 48 keeps grain in 0 to 47, so each channel stays at or below 199 + 47 = 246, within a
  // byte.
  const std::uint32_t grain = (static_cast<std::uint32_t>(x * 73856093) ^ static_cast<std::uint32_t>(y * 19349663) ^
                               static_cast<std::uint32_t>(k * 83492791)) % 48;
  const std::uint32_t r = static_cast<std::uint32_t>(x + 3 * k) % 200 + grain;
  const std::uint32_t g = static_cast<std::uint32_t>(y + 2 * k) % 200 + grain;
  const std::uint32_t b = static_cast<std::uint32_t>(x + y + k) % 200 + grain;
  return r << 16 | g << 8 | b;
}

// Frame k's picture in the encoder's format (through libswscale from 32-bit pixels for yuv).
bool FillPicture(AVFrame* frame, const ClipPlan& plan, int k) {
  // On a little-endian host each 0xAARRGGBB word lies in memory as B, G, R, A, which is why the
  // source format below is BGRA.
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(plan.width) * static_cast<std::size_t>(plan.height));
  for (int y = 0; y < plan.height; ++y) {
    for (int x = 0; x < plan.width; ++x) {
      argb[static_cast<std::size_t>(y * plan.width + x)] = 0xFF000000u | (plan.textured ? TexturedPixel(k, x, y) : ClipPixel(k, x, y));
    }
  }
  const std::uint8_t* source[4] = {reinterpret_cast<const std::uint8_t*>(argb.data()), nullptr, nullptr, nullptr};
  const int pitches[4] = {plan.width * 4, 0, 0, 0};
  // Source and destination sizes match, so the scaler only converts the pixel format; it is made
  // and freed per frame.
  SwsContext* scale = sws_getContext(plan.width, plan.height, AV_PIX_FMT_BGRA, plan.width, plan.height,
                                     static_cast<AVPixelFormat>(frame->format),
                                     SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP, nullptr, nullptr, nullptr);
  if (scale == nullptr) return false;
  sws_scale(scale, source, pitches, 0, plan.height, frame->data, frame->linesize);
  sws_freeContext(scale);
  // The codec time base is 1 / fps, so frame k's timestamp is k.
  frame->pts = k;
  return true;
}

}  // namespace

// The default plan with sound turned on.
ClipPlan RgbClip() {
  ClipPlan s;
  s.sound = true;
  return s;
}

// The default plan switched to MPEG-4.
ClipPlan YuvClip() {
  ClipPlan s;
  s.codec = ClipPlan::Codec::Mpeg4;
  return s;
}

// Cycles through the twelve colours: frame 13 gets colour 1.
std::uint32_t ClipColour(int frame) { return kColours[static_cast<std::size_t>(frame) % std::size(kColours)]; }

std::uint32_t ClipPixel(int frame, int x, int y) {
  // The square starts at x = 4 * frame, so in frame 2 it begins at x = 8.
  const bool square = x >= 4 * frame && x < 4 * frame + kSquareSize && y >= kSquareTop && y < kSquareTop + kSquareSize;
  return square ? 0xFFFFFF : ClipColour(frame);
}

bool WriteClip(const std::string& path, const ClipPlan& plan, std::string& error) {
  Output out;
  // The container is chosen from the path's extension.
  int r = avformat_alloc_output_context2(&out.format, nullptr, nullptr, path.c_str());
  if (r < 0) return Fail(error, "no container for " + path, r);
  CodecPtr pictures = PictureEncoder(plan, out.format, error);
  if (!pictures) return false;
  AVStream* pictureStream = avformat_new_stream(out.format, nullptr);
  avcodec_parameters_from_context(pictureStream->codecpar, pictures.get());
  pictureStream->time_base = pictures->time_base;
  CodecPtr sound;
  AVStream* soundStream = nullptr;
  if (plan.sound) {
    if (!(sound = SoundEncoder(plan, out.format, error))) return false;
    soundStream = avformat_new_stream(out.format, nullptr);
    avcodec_parameters_from_context(soundStream->codecpar, sound.get());
    soundStream->time_base = sound->time_base;
  }
  // The file is opened only once both streams are configured, and before the header is written.
  if ((r = avio_open(&out.format->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0) return Fail(error, "creating " + path, r);
  if ((r = avformat_write_header(out.format, nullptr)) < 0) return Fail(error, "writing the header", r);

  FramePtr frame(av_frame_alloc());
  // One picture buffer is reused; av_frame_make_writable copies it if the encoder still holds a
  // reference.
  frame->format = pictures->pix_fmt;
  frame->width = plan.width;
  frame->height = plan.height;
  if (av_frame_get_buffer(frame.get(), 0) < 0) return Fail(error, "no picture buffer");
  for (int k = 0; k < plan.frames; ++k) {
    if (av_frame_make_writable(frame.get()) < 0 || !FillPicture(frame.get(), plan, k)) return Fail(error, "picture");
    if (!Encode(out.format, pictures.get(), pictureStream, frame.get(), error)) return false;
  }
  // The picture encoder is drained before any sound is sent; av_interleaved_write_frame orders the
  // packets by time.
  if (!Encode(out.format, pictures.get(), pictureStream, nullptr, error)) return false;

  if (sound) {
    // For example, 48000 Hz over 25 frames at 25 fps gives 48000 samples: 46 full blocks and a
    // last one of 896.
    const int total = plan.soundRate * plan.frames / plan.fps, block = 1024;
    FramePtr samples(av_frame_alloc());
    for (int at = 0; at < total; at += block) {
      // Unreferencing first lets av_frame_get_buffer allocate a new buffer sized for this block,
      // which may be the shorter last one.
      av_frame_unref(samples.get());
      samples->format = AV_SAMPLE_FMT_S16;
      samples->sample_rate = plan.soundRate;
      av_channel_layout_default(&samples->ch_layout, 1);
      samples->nb_samples = std::min(block, total - at);
      if (av_frame_get_buffer(samples.get(), 0) < 0) return Fail(error, "no sound buffer");
      auto* s = reinterpret_cast<std::int16_t*>(samples->data[0]);
      for (int i = 0; i < samples->nb_samples; ++i) {
        // Using the absolute sample index at + i keeps the sine continuous across block
        // boundaries.
        const double phase = 2 * std::numbers::pi * plan.toneHertz * (at + i) / plan.soundRate;
        s[i] = static_cast<std::int16_t>(std::lround(32767.0 * plan.toneAmplitude * std::sin(phase)));
      }
      // With a time base of 1 / rate the timestamp is the index of the block's first sample.
      samples->pts = at;
      if (!Encode(out.format, sound.get(), soundStream, samples.get(), error)) return false;
    }
    if (!Encode(out.format, sound.get(), soundStream, nullptr, error)) return false;
  }
  if ((r = av_write_trailer(out.format)) < 0) return Fail(error, "writing the trailer", r);
  return true;
}

}  // namespace zarvo::testing
