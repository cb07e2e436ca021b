// The music store's checks and bad files: id ranges and existence in the order the commands
// check them, files that cannot be loaded leaving their number free, and files that break
// while they play ending as their end would.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "tests/music/music_fixture.h"

namespace zarvo {
namespace {

using testing::SineWave;

constexpr int kRate = testing::kRate;

class Store : public testing::MusicTest {
 protected:
  // Writes a mono 1 kHz sine as 16-bit PCM WAV using libsndfile's format flags and returns its
  // path. The name parameter lets one test make several such files.
  std::string Tone(const std::string& name = "tone.wav") {
    return Write(name, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 1, 0.2, SineWave(1000, kRate));
  }
};

// Every command that takes a music number, run with that number.
const std::vector<std::pair<const char*, std::function<void(int)>>> kIdCommands = {
    {"PlayMusic", [](int id) { PlayMusic(id); }},
    {"LoopMusic", [](int id) { LoopMusic(id); }},
    {"StopMusic", [](int id) { StopMusic(id); }},
    {"PauseMusic", [](int id) { PauseMusic(id); }},
    {"ResumeMusic", [](int id) { ResumeMusic(id); }},
    {"DeleteMusic", [](int id) { DeleteMusic(id); }},
    {"SetMusicVolume", [](int id) { SetMusicVolume(id, 50); }},
    {"SetMusicSpeed", [](int id) { SetMusicSpeed(id, -1); }},
    {"MusicPlaying", [](int id) { EXPECT_EQ(MusicPlaying(id), 0); }},
    {"MusicLooping", [](int id) { EXPECT_EQ(MusicLooping(id), 0); }},
    {"MusicPaused", [](int id) { EXPECT_EQ(MusicPaused(id), 0); }},
    {"GetMusicVolume", [](int id) { EXPECT_EQ(GetMusicVolume(id), 0); }},
    {"GetMusicSpeed", [](int id) { EXPECT_EQ(GetMusicSpeed(id), 0); }},
};

// Each command is run first with numbers outside the accepted range, then with the top accepted
// number while nothing is loaded under it.
TEST_F(Store, IdsOutOfRangeThenMissingPieces) {
  for (const auto& [name, command] : kIdCommands) {
    // 0 and −1 lie below the range and 22000001 lies one above it; 22000000 is accepted, as the
    // next test's load shows.
    for (int id : {0, -1, 22000001}) {
      // Cleared before every call, so a code left by an earlier call cannot satisfy the
      // expectation.
      errorSlot = 0;
      command(id);
      EXPECT_EQ(errorSlot, 3501) << name << " " << id;
    }
    errorSlot = 0;
    // 22000000 is in range but empty, so every command, including SetMusicSpeed with its refused
    // −1, must give the missing-piece code. This shows existence is checked before the speed
    // value.
    command(22000000);
    EXPECT_EQ(errorSlot, 3504) << name << ": range before existence, and the speed after both";
  }
  // MusicExist checks the range like the other commands do.
  for (int id : {0, 22000001}) {
    errorSlot = 0;
    EXPECT_EQ(MusicExist(id), 0);
    EXPECT_EQ(errorSlot, 3501);
  }
  errorSlot = 0;
  // For an in-range empty number, MusicExist returns 0 and leaves errorSlot untouched.
  EXPECT_EQ(MusicExist(5), 0);
  EXPECT_EQ(errorSlot, 0) << "MusicExist reports only the range";
}

TEST_F(Store, LoadingChecksTheNumberBeforeTheFile) {
  const std::string tone = Tone();
  LoadMusic(tone.c_str(), 0);
  EXPECT_EQ(errorSlot, 3501);
  LoadMusic(tone.c_str(), 22000000);
  EXPECT_EQ(MusicExist(22000000), 1);
  // The file does not exist, yet the occupied number is reported first, so the number is checked
  // before the file is opened. LoadCDMusic keeps the same order.
  LoadMusic("no such file.wav", 22000000);
  EXPECT_EQ(errorSlot, 3503) << "in use, before the file is looked at";
  LoadCDMusic(1, 22000000);
  EXPECT_EQ(errorSlot, 3503);
  // The refused loads left the existing piece as it was, with default volume and speed and every
  // flag clear.
  EXPECT_EQ(GetMusicVolume(22000000), 100);
  EXPECT_EQ(GetMusicSpeed(22000000), 100);
  EXPECT_EQ(MusicPlaying(22000000), 0);
  EXPECT_EQ(MusicPaused(22000000), 0);
  EXPECT_EQ(MusicLooping(22000000), 0);
}

TEST_F(Store, LoadingGoesThroughTheMediaHooks) {
  // Static because the hooks are captureless lambdas, which can reach it only without a capture.
  // It is cleared because a static outlives one run of the test.
  static std::vector<std::string> seen;
  seen.clear();
  core().prepareFile = [](const char* name) { seen.push_back(std::string("prepare ") + name); };
  core().finishFile = [](const char* name) { seen.push_back(std::string("finish ") + name); };
  const std::string tone = Tone();
  LoadMusic(tone.c_str(), 1);
  LoadMusic("missing.wav", 2);
  // Both hooks fire for the failing load too, prepare before finish each time.
  EXPECT_EQ(seen, (std::vector<std::string>{"prepare " + tone, "finish " + tone, "prepare missing.wav", "finish missing.wav"}));
  // Resets the hooks so later loads do not write into seen.
  core().prepareFile = core().finishFile = nullptr;
}

// A MIDI file's bytes with one track of the given body and the given declared lengths.
std::string RawMidi(std::uint32_t trackLength, const std::string& body, int tracks = 1) {
  // Writes a 32-bit value big-endian, as MIDI chunk lengths are stored.
  auto be = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>(v & 0xFF)};
  };
  // The header chunk holds format 0, a track count taken from tracks (one byte, so at most 255)
  // and a division field. It is followed by a single "MTrk" chunk whose declared length is
  // trackLength, whatever the size of body.
  return "MThd" + be(6) + std::string("\x00\x00\x00", 3) + static_cast<char>(tracks) + std::string("\x01\xE0", 2) +
         "MTrk" + be(trackLength) + body;
}

TEST_F(Store, BadFilesFailCleanly) {
  const std::string tone = testing::TempFolder::read(Tone());
  const std::string wavHeader = tone.substr(0, 44);
  const std::string ogg = testing::TempFolder::read(Write("whole.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, kRate, 1, 0.5,
                                                 SineWave(1000, kRate)));
  const std::string endOfTrack("\x00\xFF\x2F\x00", 4);
  // A directory is made so that loading a folder's path can be tried.
  std::filesystem::create_directory(folder / "folder");
  struct Case {
    const char* what;
    std::string path;
  };
  // Every case must fail to load and leave number 7 free. This includes the playlist and
  // concatenation files, even though the file each one names loads on its own.
  const Case cases[] = {
      {"missing", folder / "missing.wav"},
      {"a folder", folder / "folder"},
      {"empty", File("empty.wav", "")},
      {"text", File("text.mp3", "this is not music, only words that look like nothing at all\n")},
      {"a WAV cut in its header", File("cut.wav", tone.substr(0, 30))},
      {"a WAV without frames", File("noframes.wav", wavHeader)},
      {"an Ogg cut in its first pages", File("cut.ogg", ogg.substr(0, 200))},
      {"a MIDI track longer than the file", File("long.mid", RawMidi(0x7FFFFFF0, endOfTrack))},
      {"a MIDI meta event longer than its track",
       File("meta.mid", RawMidi(8, std::string("\x00\xFF\x01\x7F", 4) + endOfTrack))},
      {"a MIDI header declaring more tracks", File("tracks.mid", RawMidi(4, endOfTrack, 3))},
      {"a MIDI running status with nothing to run", File("running.mid", RawMidi(7, std::string("\x00\x3C\x64", 3) + endOfTrack))},
      {"a playlist naming a playable file", File("list.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" + Tone("named.wav") + "\n#EXT-X-ENDLIST\n")},
      {"a concatenation naming a playable file", File("list.ffconcat", "ffconcat version 1.0\nfile '" + Tone("other.wav") + "'\n")},
  };
  for (const Case& c : cases) {
    errorSlot = 0;
    LoadMusic(c.path.c_str(), 7);
    EXPECT_EQ(errorSlot, 3502) << c.what;
    EXPECT_EQ(MusicExist(7), 0) << c.what;
  }
  // An empty name and a null pointer are also expected to give the load-failure code.
  for (const char* name : {"", static_cast<const char*>(nullptr)}) {
    errorSlot = 0;
    LoadMusic(name, 7);
    EXPECT_EQ(errorSlot, 3502);
  }
}

TEST_F(Store, AnOggCutInItsSoundPlaysWhatIsThereAndEnds) {
  // A tone with a little noise, so the sound fills pages of its own beyond the headers.
  const testing::Signal tone = SineWave(1000, kRate, 0.45);
  // Two seconds of a 0.45-amplitude tone with up to ±0.05 of pseudo-noise added, so the encoder
  // writes audio pages beyond its headers.
  const std::string ogg = testing::TempFolder::read(Write("whole.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, kRate, 1, 2.0,
                                                          [&](int i) { return tone(i) + 0.05f * static_cast<float>(i * 7919 % 2001 - 1000) / 1000.0f; }));
  // Keeps the first 60% of the bytes, which cuts the file within its sound.
  LoadMusic(File("cut.ogg", ogg.substr(0, ogg.size() * 6 / 10)).c_str(), 1);
  ASSERT_EQ(MusicExist(1), 1);
  PlayMusic(1);
  // A 0.45-amplitude sine has an RMS of about 0.318, so anything above 0.25 means the tone was
  // really heard.
  EXPECT_GT(testing::Rms(Listen(300).left), 0.25);
  // 300 + 1800 = 2100 ms in total, past even the uncut length.
  Listen(1800);
  EXPECT_EQ(MusicPlaying(1), 0) << "ended where the file was cut";
}

TEST_F(Store, ADecodingErrorEndsThePieceWithOneLine) {
  const std::string flac = testing::TempFolder::read(Write("whole.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, kRate, 1, 2.0,
                                                  SineWave(1000, kRate)));
  std::string damaged = flac;
  // Overwrites 2000 bytes in the middle of the file with a pseudo-random pattern.
  for (std::size_t i = damaged.size() / 2; i < damaged.size() / 2 + 2000; ++i) damaged[i] = static_cast<char>(i * 7919 % 251);
  LoadMusic(File("damaged.flac", damaged).c_str(), 1);
  ASSERT_EQ(MusicExist(1), 1);
  PlayMusic(1);
  ::testing::internal::CaptureStderr();
  Listen(2500);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(MusicPlaying(1), 0) << "not left playing over silence";
  // Exactly one newline is allowed, so the error is reported once rather than on every failed
  // read.
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("damaged.flac"), std::string::npos) << said;
  // The decoding error is reported on stderr, not through errorSlot.
  EXPECT_EQ(errorSlot, 0);
}

}  // namespace
}  // namespace zarvo
