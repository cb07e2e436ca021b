// Music and video cost.
//
// Music: CPU time per second of music played, from the file's decoding to the mixed output.
// Our cases loop a piece through the headless (loopback) device on a manual clock, one frame
// every 1/60 s; the peer, SDL2_mixer, plays the same file on SDL's disk audio driver writing to
// /dev/null with no delay. Both decode Ogg Vorbis through libvorbis, MP3 through mpg123 and
// MIDI through FluidSynth with the same soundfont.
//
// Video: CPU time per picture of a 640x480 MPEG-4 clip at 30 fps. BM_VideoFrame is the whole
// on-screen path (decode, convert, upload into the texture, draw over the frame);
// BM_VideoDecodeOnly is its floor, libavcodec and libswscale into memory.
// Times are the process's CPU time (decoder threads included), taken as manual time.
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "animation/animation.h"
#include "animation/animation_internal.h"
#include "bench/headless_engine.h"
#include "core/window_internal.h"
#include "music/music.h"
#include "platform/media/music_file.h"
#include "platform/os/clock.h"
#include "tests/media/clip_generator.h"

namespace {

using zarvo::bench::ProcessSeconds;

constexpr int kRate = 44100;

// ---- The pieces --------------------------------------------------------------------------------

// A folder of the benchmark's media, made once and removed at exit.
const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    std::string name = (std::filesystem::temp_directory_path() / "zarvo-bench-music-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr) std::abort();
    std::atexit([] { std::filesystem::remove_all(Folder()); });
    return std::filesystem::path(name);
  }();
  return folder;
}

// Ten seconds of stereo music-like sound (a chord that changes every half second, with a
// little noise), in libsndfile's format.
std::string WriteMusic(const char* name, int format) {
  const std::string path = (Folder() / name).string();
  if (std::filesystem::exists(path)) return path;
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 2;
  info.format = format;
  SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
  if (sf == nullptr) return "";
  std::vector<float> frames;
  std::uint32_t noise = 1;
  for (int i = 0; i < kRate * 10; ++i) {
    const double root = 220.0 * std::pow(2.0, (i / (kRate / 2)) % 7 / 12.0);
    double v = 0;
    for (double ratio : {1.0, 1.25, 1.5}) v += 0.15 * std::sin(2 * std::numbers::pi * root * ratio * i / kRate);
    noise = noise * 1664525u + 1013904223u;
    const float n = 0.02f * static_cast<float>(noise >> 8) / 16777216.0f;
    frames.insert(frames.end(), {static_cast<float>(v) + n, static_cast<float>(v) - n});
  }
  sf_writef_float(sf, frames.data(), kRate * 10);
  sf_close(sf);
  return path;
}

// Ten seconds of four-part chords on a piano at 120 beats a minute, as a Standard MIDI File.
std::string WriteMidi() {
  const std::string path = (Folder() / "music.mid").string();
  std::string track("\x00\xC0\x00", 3);
  const unsigned char roots[] = {48, 53, 55, 48, 57, 53, 55, 48, 52, 53};
  for (unsigned char root : roots) {
    for (unsigned char step : {0, 4, 7, 12}) track += std::string("\x00\x90", 2) + static_cast<char>(root + step) + '\x60';
    bool first = true;
    for (unsigned char step : {0, 4, 7, 12}) {
      track += first ? std::string("\x87\x40", 2) : std::string("\x00", 1);  // 960 ticks: one second
      track += std::string("\x80", 1) + static_cast<char>(root + step) + '\x40';
      first = false;
    }
  }
  track += std::string("\x00\xFF\x2F\x00", 4);
  auto be32 = [](std::size_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  std::ofstream(path, std::ios::binary) << "MThd" << be32(6) << std::string("\x00\x00\x00\x01\x01\xE0", 6) << "MTrk"
                                        << be32(track.size()) << track;
  return path;
}

std::string Piece(int kind) {
  switch (kind) {
    case 0: return WriteMusic("music.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    case 1: return WriteMusic("music.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III);
    default: return WriteMidi();
  }
}

constexpr const char* kPieceNames[] = {"ogg", "mp3", "midi"};

// ---- Ours ----------------------------------------------------------------------------------------

void BM_MusicStream(benchmark::State& state, int kind) {
  const std::string path = Piece(kind);
  zarvo::platform::os::ManualClock clock;
  setenv("ZARVO_AUDIO", "headless", 1);
  unsetenv("ZARVO_AUDIO_WAV");
  zarvo::platform::os::SetClock(&clock);
  if (path.empty() || !zarvo::bench::OpenHeadless()) {
    zarvo::platform::os::SetClock(nullptr);
    return state.SkipWithError("the engine or the piece did not come up");
  }
  zarvo::LoadMusic(path.c_str(), 1);
  zarvo::LoopMusic(1);
  for (auto _ : state) {
    const double start = ProcessSeconds();
    for (int i = 0; i < 60; ++i) {  // one second in frames of 16 or 17 ms
      clock.advance(i % 3 == 0 ? 16 : 17);
      zarvo::core::MediaUpdates();
    }
    state.SetIterationTime(ProcessSeconds() - start);
  }
  if (zarvo::MusicPlaying(1) == 0) state.SkipWithError("the piece stopped");
  zarvo::core::DestructModules();
  zarvo::platform::os::SetClock(nullptr);
}

// ---- The peer: SDL2_mixer --------------------------------------------------------------------------
std::atomic<std::int64_t> g_mixedFrames{0};

void CountMixed(void*, Uint8*, int bytes) { g_mixedFrames += bytes / 4; }  // 16-bit stereo

void BM_MusicStream_SDL2Mixer(benchmark::State& state, int kind) {
  const std::string path = Piece(kind);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  if (SDL_Init(SDL_INIT_AUDIO) != 0) return state.SkipWithError(SDL_GetError());
  Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3 | MIX_INIT_MID);
  Mix_SetSoundFonts(zarvo::platform::media::FindSoundfont().c_str());
  if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024) != 0) {
    SDL_Quit();
    return state.SkipWithError(Mix_GetError());
  }
  Mix_Music* music = Mix_LoadMUS(path.c_str());
  if (music == nullptr || Mix_PlayMusic(music, -1) != 0) {
    if (music != nullptr) Mix_FreeMusic(music);
    Mix_CloseAudio();
    SDL_Quit();
    return state.SkipWithError("SDL2_mixer cannot play the piece");
  }
  Mix_SetPostMix(CountMixed, nullptr);
  for (auto _ : state) {
    const double start = ProcessSeconds();
    const std::int64_t until = g_mixedFrames + kRate;
    while (g_mixedFrames < until) std::this_thread::sleep_for(std::chrono::microseconds(200));
    state.SetIterationTime(ProcessSeconds() - start);
  }
  Mix_SetPostMix(nullptr, nullptr);
  Mix_HaltMusic();
  Mix_FreeMusic(music);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_Quit();
}
// BM_MusicStream/ogg, /mp3, /midi, each followed by its peer.
const bool g_musicRegistered = [] {
  for (int kind = 0; kind < 3; ++kind) {
    const std::string name = kPieceNames[kind];
    benchmark::RegisterBenchmark(("BM_MusicStream/" + name).c_str(), BM_MusicStream, kind)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_MusicStream_SDL2Mixer/" + name).c_str(), BM_MusicStream_SDL2Mixer, kind)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

// ---- Video ---------------------------------------------------------------------------------------------
constexpr int kFps = 30;

// Two seconds of a textured 640x480 MPEG-4 clip at 30 fps.
std::string VideoClip() {
  const std::string path = (Folder() / "clip_640x480.avi").string();
  if (std::filesystem::exists(path)) return path;
  zarvo::testing::ClipPlan plan = zarvo::testing::YuvClip();
  plan.width = 640;
  plan.height = 480;
  plan.fps = kFps;
  plan.frames = 2 * kFps;
  plan.textured = true;
  std::string error;
  return zarvo::testing::WriteClip(path, plan, error) ? path : "";
}

void BM_VideoFrame(benchmark::State& state) {
  const std::string path = VideoClip();
  zarvo::platform::os::ManualClock clock;
  setenv("ZARVO_AUDIO", "headless", 1);
  zarvo::platform::os::SetClock(&clock);
  if (path.empty() || !zarvo::bench::OpenHeadless()) {
    zarvo::platform::os::SetClock(nullptr);
    return state.SkipWithError("the engine or the clip did not come up");
  }
  zarvo::LoadAnimation(path.c_str(), 1);
  zarvo::LoopAnimation(1, 0, 0, 640, 480);
  std::int64_t pictures = 0;
  double spent = 0;
  for (auto _ : state) {
    const double start = ProcessSeconds();
    clock.advance(1000 / kFps + (pictures % 3 == 0 ? 1 : 0));  // 33 or 34 ms: every picture falls due
    zarvo::animation::Update();
    zarvo::animation::DrawOverFrame();
    const double used = ProcessSeconds() - start;
    state.SetIterationTime(used);
    spent += used;
    ++pictures;
  }
  if (zarvo::AnimationPlaying(1) == 0) state.SkipWithError("the clip stopped");
  // The share of one core a 30 fps clip takes.
  if (pictures > 0) state.counters["core_at_30fps"] = spent / static_cast<double>(pictures) * kFps;
  zarvo::core::DestructModules();
  zarvo::platform::os::SetClock(nullptr);
}
BENCHMARK(BM_VideoFrame)->Name("BM_VideoFrame/640x480")->UseManualTime()->Unit(benchmark::kMillisecond);

// libavcodec and libswscale alone: every picture decoded and converted to 32-bit rows in memory.
void BM_VideoDecodeOnly(benchmark::State& state) {
  const std::string path = VideoClip();
  AVFormatContext* format = nullptr;
  if (path.empty() || avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
    return state.SkipWithError("the clip did not open");
  }
  avformat_find_stream_info(format, nullptr);
  const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const AVCodec* codec = avcodec_find_decoder(format->streams[index]->codecpar->codec_id);
  AVCodecContext* context = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(context, format->streams[index]->codecpar);
  context->thread_count = 2;  // as the engine decodes
  avcodec_open2(context, codec, nullptr);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  std::vector<std::uint8_t> rows(640 * 480 * 4);
  SwsContext* scale = nullptr;
  // The next picture, the file started again at its end.
  auto next = [&]() -> bool {
    while (true) {
      if (avcodec_receive_frame(context, frame) == 0) return true;
      if (av_read_frame(format, packet) < 0) {
        av_seek_frame(format, index, 0, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(context);
        continue;
      }
      if (packet->stream_index == index) avcodec_send_packet(context, packet);
      av_packet_unref(packet);
    }
  };
  for (auto _ : state) {
    const double start = ProcessSeconds();
    next();
    scale = sws_getCachedContext(scale, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), 640, 480,
                                 AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    std::uint8_t* planes[4] = {rows.data(), nullptr, nullptr, nullptr};
    int pitches[4] = {640 * 4, 0, 0, 0};
    sws_scale(scale, frame->data, frame->linesize, 0, frame->height, planes, pitches);
    av_frame_unref(frame);
    state.SetIterationTime(ProcessSeconds() - start);
  }
  sws_freeContext(scale);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&context);
  avformat_close_input(&format);
}
BENCHMARK(BM_VideoDecodeOnly)->Name("BM_VideoDecodeOnly/640x480")->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
