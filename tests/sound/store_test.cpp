// The sound store: ids and their checks, loading and what makes it fail, clones, deletion, the
// flags each command sets, the raw PCM services and the state without a device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "core/core.h"
#include "tests/sound/sound_fixture.h"

namespace zarvo {
namespace {

using testing::Samples16;
using testing::Sine;
using testing::WavBytes;

class SoundStore : public testing::SoundTest {
 protected:
  // 2205 frames at 22050 Hz is a tenth of a second of 441 Hz. Each value is repeated once per
  // channel, so both stereo channels are identical.
  std::string Tone(int channels = 1) {
    std::vector<std::int16_t> samples;
    for (std::int16_t v : Sine(441, 22050, 2205)) samples.insert(samples.end(), static_cast<std::size_t>(channels), v);
    return File("tone" + std::to_string(channels) + ".wav", WavBytes(channels, 22050, 16, Samples16(samples)));
  }
  // Leaves the bytes held. The caller releases them with GetSoundData(id, 0, &d), as Bytes does.
  static SoundData Data(int id) {
    SoundData d;
    EXPECT_TRUE(GetSoundData(id, 1, &d)) << id;
    return d;
  }
  static std::vector<std::uint8_t> Bytes(int id) {
    SoundData d = Data(id);
    std::vector<std::uint8_t> out(d.bytes, d.bytes + d.size);
    GetSoundData(id, 0, &d);
    return out;
  }
};

TEST_F(SoundStore, IdRangeAndUse) {
  const std::string tone = Tone();
  struct Case {
    int id;
    int code;
  };
  // Valid ids run from 1 to 22000000. Zero, negative ids and 22000001 all give 3001.
  for (Case c : {Case{0, 3001}, Case{-1, 3001}, Case{22000001, 3001}, Case{22000000, 0}, Case{1, 0}}) {
    errorSlot = 0;
    LoadSound(tone.c_str(), c.id);
    EXPECT_EQ(errorSlot, c.code) << c.id;
  }
  EXPECT_EQ(SoundExist(22000000), 1);
  // Loading into an id that is already in use gives 3003.
  LoadSound(tone.c_str(), 1);
  EXPECT_EQ(errorSlot, 3003);
  errorSlot = 0;
  // SoundExist checks the range (3001), but for a free id in range it answers 0 with no error.
  EXPECT_EQ(SoundExist(0), 0);
  EXPECT_EQ(errorSlot, 3001);
  errorSlot = 0;
  EXPECT_EQ(SoundExist(2), 0);
  EXPECT_EQ(errorSlot, 0);
  // Every other command checks the range, then that the sound exists.
  PlaySound(0);
  EXPECT_EQ(errorSlot, 3001);
  PlaySound(2);
  EXPECT_EQ(errorSlot, 3004);
  DeleteSound(1);
  EXPECT_EQ(SoundExist(1), 0);
  errorSlot = 0;
  // Once the sound is deleted, a query on its id reports 3004.
  EXPECT_EQ(SoundPlaying(1), 0);
  EXPECT_EQ(errorSlot, 3004);
}

TEST_F(SoundStore, WhatALoadSetsUp) {
  LoadSound(Tone().c_str(), 1);
  EXPECT_EQ(core().stepMarker, 15031);
  EXPECT_EQ(SoundType(1), 0);
  // The defaults after a load are volume 100, speed equal to the file's own rate of 22050, and pan
  // 0.
  EXPECT_EQ(GetSoundVolume(1), 100);
  EXPECT_EQ(GetSoundSpeed(1), 22050);
  EXPECT_EQ(GetSoundPan(1), 0);
  EXPECT_EQ(SoundPlaying(1) + SoundLooping(1) + SoundPaused(1), 0);
  // Names are looked up case-insensitively with either separator.
  std::filesystem::create_directories(folder / "Media");
  std::filesystem::copy_file(Tone(), folder / "Media/Beep.WAV");
  // The name given differs from the file on disk in case and uses backslashes, yet it still finds
  // Media/Beep.WAV.
  LoadSound((folder.path() + "\\media\\beep.wav").c_str(), 2);
  EXPECT_EQ(SoundExist(2), 1);
  EXPECT_EQ(errorSlot, 0);
}

TEST_F(SoundStore, Positional) {
  Load3DSound(Tone().c_str(), 1);
  EXPECT_EQ(SoundType(1), 1);
  // A stereo file is refused for a positional sound and leaves the id free, while a plain load of
  // the same file succeeds.
  Load3DSound(Tone(2).c_str(), 2);  // stereo cannot be placed
  EXPECT_EQ(errorSlot, 3002);
  EXPECT_EQ(SoundExist(2), 0);
  LoadSound(Tone(2).c_str(), 2);
  EXPECT_EQ(SoundExist(2), 1);
}

// Files that are not WAV sounds this engine reads: 3002, the id stays free, nothing crashes.
TEST_F(SoundStore, BadFilesFailCleanly) {
  // Patches one little-endian field of an otherwise valid header. In WavBytes' layout, offset 22
  // is channels, 24 the rate, 28 bytes per second, 32 block align and 34 bits.
  const std::string pcm = Samples16(Sine(441, 22050, 100));
  auto withField = [&](std::size_t offset, std::uint32_t value, int bytes) {
    std::string w = WavBytes(1, 22050, 16, pcm);
    for (int i = 0; i < bytes; ++i) w[offset + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
    return w;
  };
  // A non-PCM header whose extra size runs past its chunk.
  std::string hugeExtra = WavBytes(1, 22050, 16, pcm);
  // Byte 20 is the format tag. The fmt chunk grows to 18 bytes to hold an extra-size field of
  // 0xFFFF, far more than the chunk holds.
  hugeExtra[20] = 2;  // MS ADPCM
  hugeExtra.insert(36, "\xFF\xFF", 2);
  hugeExtra[16] = 18;
  // No data chunk at all.
  std::string noData = WavBytes(1, 22050, 16, "");
  // Keeping the first 36 bytes keeps the RIFF and fmt headers and drops the data chunk header.
  noData.resize(36);
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty file", ""},
      {"not a WAV", "hello, this is plain text and no sound at all"},
      {"truncated header", WavBytes(1, 22050, 16, pcm).substr(0, 30)},
      {"zero channels", withField(22, 0, 2)},
      {"zero rate", withField(24, 0, 4)},
      {"12-bit samples", withField(34, 12, 2)},
      {"wrong block align", withField(32, 3, 2)},
      {"wrong bytes per second", withField(28, 1000, 4)},
      {"huge extra size", hugeExtra},
      {"no data chunk", noData},
      {"no frames", WavBytes(1, 22050, 16, "")},
      {"half a frame", WavBytes(1, 22050, 16, "x")},
  };
  // Each case uses its own id, so each case checks that its own id stays free.
  int id = 1;
  for (const Case& c : cases) {
    errorSlot = 0;
    LoadSound(File("bad.wav", c.bytes).c_str(), id);
    EXPECT_EQ(errorSlot, 3002) << c.what;
    EXPECT_EQ(SoundExist(id), 0) << c.what;
    ++id;
  }
  // An empty name, a folder and a missing file all fail with 3002.
  for (const std::string& name : {std::string(""), folder.path(), folder / "missing.wav"}) {
    errorSlot = 0;
    LoadSound(name.c_str(), 1);
    EXPECT_EQ(errorSlot, 3002) << name;
  }
  LoadSound(nullptr, 1);
  EXPECT_EQ(errorSlot, 3002);
}

TEST_F(SoundStore, SizesBeyondTheFileLoadWhatIsThere) {
  // The data chunk claims far more than the file holds: the frames present are the sound.
  std::string w = WavBytes(1, 22050, 16, Samples16(Sine(441, 22050, 1000)));
  // Bytes 40 to 43 hold the data chunk's size, set here to 0x7FFFFFFF. The sound still gets
  // exactly the bytes from offset 44 to the end of the file.
  w[40] = w[41] = w[42] = static_cast<char>(0xFF);
  w[43] = 0x7F;
  LoadSound(File("long.wav", w).c_str(), 1);
  ASSERT_EQ(SoundExist(1), 1);
  EXPECT_EQ(Bytes(1), std::vector<std::uint8_t>(w.begin() + 44, w.end()));
}

TEST_F(SoundStore, OggNamesFailWhateverTheirCase) {
  const std::string tone = Tone();
  // Each copy holds valid WAV bytes, so only the extension causes the refusal.
  for (const char* name : {"a.ogg", "b.OGG", "c.Ogg"}) {
    std::filesystem::copy_file(tone, folder / name);
    errorSlot = 0;
    LoadSound((folder / name).c_str(), 1);
    EXPECT_EQ(errorSlot, 3002) << name;
    EXPECT_EQ(SoundExist(1), 0);
  }
}

TEST_F(SoundStore, ClonesShareSamplesThatOutliveTheSource) {
  LoadSound(Tone().c_str(), 1);
  SetSoundVolume(1, 50);
  SetSoundSpeed(1, 11025);
  PlaySound(1);
  CloneSound(2, 1);
  // The clone is checked before any update runs. The source's playing flag only drops at the next
  // Frame.
  EXPECT_EQ(SoundPlaying(2), 1);  // flags and levels are copied
  EXPECT_EQ(GetSoundVolume(2), 50);
  EXPECT_EQ(GetSoundSpeed(2), 11025);
  Frame();
  EXPECT_EQ(SoundPlaying(1), 0) << "cloning stops the source";
  DeleteSound(1);
  // The samples survive deleting the source: 2205 frames × 2 bytes.
  EXPECT_EQ(Bytes(2).size(), 2205u * 2);
  PlaySound(2);
  // Volume 50 maps to −4800 millibels, giving a gain of 10^−2.4 ≈ 0.00398. Times a half-scale
  // sine's RMS of 0.354, that is about 0.00141.
  const double expected = 0.5 / std::sqrt(2.0) * std::pow(10.0, -4800 / 2000.0);  // at volume 50
  EXPECT_NEAR(testing::Rms(Listen(50).left), expected, expected * 0.05);

  // Checked in order: the source's range and existence, then the new id's.
  struct Case {
    int newId, source, code;
  };
  // Source id 0 gives 3001 and a missing source 9 gives 3004, both before the new id is looked at.
  // New id 0 gives 3001, and an occupied new id gives 3003.
  for (Case c : {Case{3, 0, 3001}, Case{3, 9, 3004}, Case{0, 2, 3001}, Case{2, 2, 3003}}) {
    errorSlot = 0;
    CloneSound(c.newId, c.source);
    EXPECT_EQ(errorSlot, c.code) << c.newId << " from " << c.source;
  }
  Load3DSound(Tone().c_str(), 4);
  CloneSound(5, 4);
  // The clone keeps the source's positional type.
  EXPECT_EQ(SoundType(5), 1);
}

TEST_F(SoundStore, FlagsByCommand) {
  LoadSound(Tone().c_str(), 1);  // a tenth of a second long
  struct Flags {
    int playing, looping, paused;
  };
  auto flags = [] { return Flags{SoundPlaying(1), SoundLooping(1), SoundPaused(1)}; };
  auto expect = [&](Flags want, const char* after) {
    const Flags got = flags();
    EXPECT_EQ(got.playing, want.playing) << after;
    EXPECT_EQ(got.looping, want.looping) << after;
    EXPECT_EQ(got.paused, want.paused) << after;
  };
  PlaySound(1);
  expect({1, 0, 0}, "play");
  LoopSound(1);
  expect({1, 1, 0}, "loop");
  PauseSound(1);
  expect({1, 1, 1}, "pause while looping");
  Frame();
  expect({1, 1, 1}, "a looping sound stays playing while paused");
  ResumeSound(1);
  expect({1, 1, 0}, "resume");
  StopSound(1);
  expect({0, 0, 0}, "stop");
  PlaySound(1);
  PauseSound(1);
  Frame();
  // A paused single play loses its playing flag at the next update. Resuming it then leaves every
  // flag 0.
  expect({0, 0, 1}, "a paused single play is no longer playing at the next update");
  ResumeSound(1);
  expect({0, 0, 0}, "resume");
  PlaySound(1);
  // The sound is 100 ms long at its own rate, so it is still playing at 90 ms and has ended by 110
  // ms.
  Listen(90);
  EXPECT_EQ(SoundPlaying(1), 1);
  Listen(20);
  EXPECT_EQ(SoundPlaying(1), 0) << "ended";
}

TEST_F(SoundStore, RawDataRoundTrips) {
  // 8-bit stereo, kept byte for byte.
  std::string pcm;
  // 4410 stereo 8-bit frames make 8820 bytes. The right channel mirrors the left, so any swapped
  // bytes would show.
  for (int i = 0; i < 4410; ++i) pcm += {static_cast<char>(i & 0xFF), static_cast<char>(255 - (i & 0xFF))};
  LoadSound(File("eight.wav", WavBytes(2, 11025, 8, pcm)).c_str(), 1);
  const SoundData d = Data(1);
  EXPECT_EQ(d.format.formatTag, 1);
  EXPECT_EQ(d.format.channels, 2);
  EXPECT_EQ(d.format.samplesPerSecond, 11025u);
  // 11025 frames per second × 2 bytes per frame = 22050.
  EXPECT_EQ(d.format.averageBytesPerSecond, 22050u);
  EXPECT_EQ(d.format.blockAlign, 2);
  EXPECT_EQ(d.format.bitsPerSample, 8);
  EXPECT_EQ(d.bitsPerSecond, 22050 * 8);
  // This counts samples across both channels: 11025 × 2.
  EXPECT_EQ(d.samplesPerSecond, 22050);
  // Seconds is a whole number, and 8820 bytes is 0.4 s, so it rounds down to 0.
  EXPECT_EQ(d.seconds, 0);
  ASSERT_EQ(d.size, pcm.size());
  EXPECT_EQ(std::memcmp(d.bytes, pcm.data(), pcm.size()), 0);

  ASSERT_TRUE(MakeSoundFromData(2, d.bytes, d.size, d.format));
  EXPECT_EQ(Bytes(2), Bytes(1));
  // A sound made from data takes its speed from the format's rate.
  EXPECT_EQ(GetSoundSpeed(2), 11025);
  SoundData copy = d;
  // Freeing with flag 0 accepts id 0 without an error and clears the pointer.
  GetSoundData(0, 0, &copy);  // frees the copy
  EXPECT_EQ(copy.bytes, nullptr);
  EXPECT_EQ(errorSlot, 0);
}

TEST_F(SoundStore, MakeSoundFromDataRefusesBadFormats) {
  LoadSound(Tone().c_str(), 1);
  const std::vector<std::uint8_t> bytes = Bytes(1);
  SoundData good = Data(1);
  // The bytes vector is a separate copy, so releasing the held data leaves the format and the
  // bytes still usable.
  GetSoundData(1, 0, &good);  // only the format is used
  auto bad = [&](auto change) {
    SoundFormat f = good.format;
    change(f);
    return f;
  };
  // Each format is the good one with a single field changed.
  const SoundFormat formats[] = {
      bad([](auto& f) { f.channels = 0; }),      bad([](auto& f) { f.samplesPerSecond = 0; }),
      bad([](auto& f) { f.blockAlign = 7; }),    bad([](auto& f) { f.bitsPerSample = 12; }),
      bad([](auto& f) { f.formatTag = 0x55; }),  bad([](auto& f) { f.averageBytesPerSecond = 0; }),
  };
  for (const SoundFormat& f : formats) {
    errorSlot = 0;
    EXPECT_FALSE(MakeSoundFromData(2, bytes.data(), static_cast<std::uint32_t>(bytes.size()), f));
    EXPECT_EQ(errorSlot, 3002);
    EXPECT_EQ(SoundExist(2), 0);
  }
  EXPECT_FALSE(MakeSoundFromData(2, bytes.data(), 0, good.format)) << "no frames";
  EXPECT_FALSE(MakeSoundFromData(0, bytes.data(), 2, good.format));
  EXPECT_EQ(errorSlot, 3001);
  // Over an existing sound: the old one is gone either way.
  EXPECT_FALSE(MakeSoundFromData(1, bytes.data(), 0, good.format));
  EXPECT_EQ(SoundExist(1), 0);
  SoundData none;
  // For a missing sound the output's bytes stay null. The call on the next line with a null output
  // just has to return.
  EXPECT_FALSE(GetSoundData(1, 1, &none));
  EXPECT_EQ(none.bytes, nullptr);
  GetSoundData(1, 1, nullptr);
}

TEST_F(SoundStore, ReservedCommands) {
  EXPECT_EQ(SoundReserved1() + SoundReserved2() + SoundReserved3() + SoundReserved4() + SoundReserved5() +
                SoundReserved6(),
            0.0f);
  SoundReserved7();
  EXPECT_EQ(errorSlot, 116);
}

// No device at all: every command does nothing and every query gives 0, with no error.
TEST_F(SoundStore, WithoutADeviceEverythingIsQuiet) {
  // Both arguments to SetOpenFailures are true, so the modules rewire with no backend. TearDown
  // resets both arguments to false.
  core::DestructModules();
  platform::audio::SetOpenFailures(true, true);
  testing::WireModulesWithoutDisplay();
  EXPECT_EQ(platform::audio::BackendName(), "");
  const std::string tone = Tone();
  LoadSound(tone.c_str(), 1);
  Load3DSound(tone.c_str(), 0);
  PlaySound(1);
  LoopSound(1);
  // Volume 500 is out of range, yet with no device even this records no error.
  SetSoundVolume(1, 500);
  CloneSound(2, 1);
  PositionListener(100, 0, 0);
  RotateListener(0, 90, 0);
  RecordSound(3, 100);
  StopRecordingSound();
  SaveSound("x.wav", 3);
  SoundReserved7();
  Frame();
  EXPECT_EQ(SoundExist(1) + SoundPlaying(1) + GetSoundSpeed(1) + GetSoundVolume(1), 0);
  EXPECT_EQ(ListenerPositionX() + ListenerAngleY() + GetSoundPositionX(1), 0.0f);
  EXPECT_EQ(errorSlot, 0);
  EXPECT_TRUE(Messages().empty());
}

}  // namespace
}  // namespace zarvo
