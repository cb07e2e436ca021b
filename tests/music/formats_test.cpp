// Every format the music decoders read plays the same tone at its frequency and level: files
// written here with libsndfile in each format, and MIDI written byte by byte and synthesised
// by FluidSynth with the system's General MIDI soundfont.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/media/clip_generator.h"
#include "tests/music/music_fixture.h"

namespace zarvo {
namespace {

using testing::Rms;
using testing::SineWave;
using testing::Stereo;

constexpr int kRate = testing::kRate;

struct Format {
  const char* name;  // the file's name, its ending telling libsndfile nothing: content decides
  int format;
  int rate;
  int channels;
  // Lossless formats must match within 1%, lossy ones within 5%.
  double levelTolerance;  // relative
};

const Format kFormats[] = {
    {"tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 0.01},
    {"tone.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 22050, 2, 0.01},
    {"tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 2, 0.01},
    {"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, 0.05},
    {"tone.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 1, 0.05},
    {"tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2, 0.05},
};

class Formats : public testing::MusicTest, public ::testing::WithParamInterface<Format> {};

// One second of 1 kHz at amplitude 0.5 is written, so RMS ≈ 0.354 in both channels, mono files
// included; after 200 + 500 + 500 ms the piece has ended.
TEST_P(Formats, PlayTheToneAtItsFrequencyAndLevel) {
  const Format& f = GetParam();
  const std::string path = Write(f.name, f.format, f.rate, f.channels, 1.0, SineWave(1000, f.rate));
  // A format libsndfile cannot write on this system skips the test rather than failing it.
  if (path.empty()) GTEST_SKIP() << "libsndfile cannot write " << f.name << " here";
  LoadMusic(path.c_str(), 1);
  ASSERT_EQ(MusicExist(1), 1) << f.name;
  PlayMusic(1);
  Listen(200);  // past any encoder delay
  const Stereo heard = Listen(500);
  const double expected = 0.5 / std::sqrt(2.0);
  EXPECT_NEAR(testing::ToneFrequency(heard.left, kRate), 1000.0, 5.0);
  EXPECT_NEAR(testing::ToneFrequency(heard.right, kRate), 1000.0, 5.0);
  EXPECT_NEAR(Rms(heard.left), expected, expected * f.levelTolerance);
  EXPECT_NEAR(Rms(heard.right), expected, expected * f.levelTolerance);
  Listen(500);
  EXPECT_EQ(MusicPlaying(1), 0) << "ended";
  EXPECT_EQ(errorSlot, 0);
}

// Test names allow only letters, digits and underscores, so "tone.wav" becomes "tone_wav".
INSTANTIATE_TEST_SUITE_P(Music, Formats, ::testing::ValuesIn(kFormats),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

// The clip's tone lasts one second, so 500 + 520 ms passes its end.
TEST_F(Formats, AVideosSoundPlaysThroughTheVideoLayer) {
  std::string error;
  const std::string clip = folder / "clip_rgb.mkv";
  ASSERT_TRUE(testing::WriteClip(clip, testing::RgbClip(), error)) << error;
  LoadMusic(clip.c_str(), 1);
  ASSERT_EQ(MusicExist(1), 1);
  PlayMusic(1);
  const Stereo heard = Listen(500);
  EXPECT_NEAR(testing::ToneFrequency(heard.left, kRate), 1000.0, 5.0);
  EXPECT_NEAR(Rms(heard.left), 0.5 / std::sqrt(2.0), 0.005);
  Listen(520);
  EXPECT_EQ(MusicPlaying(1), 0) << "its one second played";
}

// ---- MIDI -------------------------------------------------------------------------------------------

// Middle C (note 60) on an acoustic grand piano, held for one second at 120 beats a minute and
// 480 ticks a beat (960 ticks).
std::string MiddleC() {
  // The delta 960 is the variable-length quantity 0x87 0x40: (7 << 7) + 0x40 = 896 + 64. At the
  // standard's default 120 beats a minute, 960 ticks at 480 a beat are two half-second beats.
  return testing::MidiFile(std::string("\x00\xC0\x00", 3) +           // program 0
                           std::string("\x00\x90\x3C\x64", 4) +       // note on, velocity 100
                           std::string("\x87\x40\x80\x3C\x40", 5));   // 960 ticks later, note off
}

class Midi : public testing::MusicTest {};

TEST_F(Midi, MiddleCSoundsAt261HertzAndEnds) {
  LoadMusic(File("c.mid", MiddleC()).c_str(), 1);
  ASSERT_EQ(MusicExist(1), 1);
  PlayMusic(1);
  Listen(100);
  const Stereo held = Listen(500);
  EXPECT_GT(Rms(held.left), 0.01) << "audible";
  // The search is kept to 150–400 Hz so the piano's fundamental, 261.63 Hz, wins over its
  // partials; the tolerance is 1%.
  EXPECT_NEAR(testing::StrongestFrequency(held.left, kRate, 150, 400), 261.63, 261.63 * 0.01);
  Listen(350);
  EXPECT_EQ(MusicPlaying(1), 1) << "the note is held for a second";
  // At 950 ms the note still holds; up to 3 s more in 10 ms steps lets its release die away.
  for (int i = 0; i < 300 && MusicPlaying(1) == 1; ++i) Listen(10);
  EXPECT_EQ(MusicPlaying(1), 0) << "ends once the note has died away";
  EXPECT_EQ(errorSlot, 0);
}

TEST_F(Midi, ARiffMidiFilePlaysItsDataChunk) {
  const std::string smf = MiddleC();
  // RIFF sizes are 32-bit little-endian.
  auto le = [](std::uint32_t v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
                       static_cast<char>(v >> 24)};
  };
  // The RIFF wrapper holds an "RMID" form whose "data" chunk carries the whole Standard MIDI File.
  const std::string body = "RMID" + std::string("data") + le(static_cast<std::uint32_t>(smf.size())) + smf;
  LoadMusic(File("c.rmi", "RIFF" + le(static_cast<std::uint32_t>(body.size())) + body).c_str(), 1);
  ASSERT_EQ(MusicExist(1), 1);
  PlayMusic(1);
  Listen(100);
  EXPECT_GT(Rms(Listen(300).left), 0.01);
}

TEST_F(Midi, LoopingRestartsThePiece) {
  LoadMusic(File("c.mid", MiddleC()).c_str(), 1);
  LoopMusic(1);
  for (int i = 0; i < 400; ++i) Listen(10);  // four seconds: past at least one end
  EXPECT_EQ(MusicPlaying(1), 1);
  EXPECT_EQ(MusicLooping(1), 1);
  EXPECT_GT(Rms(Listen(1000).left), 0.01) << "sounding again";
}

TEST_F(Midi, WithoutASoundfontTheLoadFailsAndSaysWhatToInstall) {
  // Pointing the variable at a missing file must give 3502 and exactly one stderr line naming the
  // package to install and the variable.
  setenv("ZARVO_SOUNDFONT", (folder / "missing.sf2").c_str(), 1);
  ::testing::internal::CaptureStderr();
  LoadMusic(File("c.mid", MiddleC()).c_str(), 1);
  const std::string said = ::testing::internal::GetCapturedStderr();
  unsetenv("ZARVO_SOUNDFONT");
  EXPECT_EQ(errorSlot, 3502);
  EXPECT_EQ(MusicExist(1), 0);
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("timgm6mb-soundfont"), std::string::npos) << said;
  EXPECT_NE(said.find("ZARVO_SOUNDFONT"), std::string::npos) << said;
}

TEST_F(Midi, ASoundfontThatIsNoSoundfontFails) {
  // A file that exists but holds no soundfont fails the same way, with 3502.
  setenv("ZARVO_SOUNDFONT", File("fake.sf2", "not a soundfont").c_str(), 1);
  LoadMusic(File("c.mid", MiddleC()).c_str(), 1);
  unsetenv("ZARVO_SOUNDFONT");
  EXPECT_EQ(errorSlot, 3502);
  EXPECT_EQ(MusicExist(1), 0);
}

}  // namespace
}  // namespace zarvo
