// The slots' checks, files that cannot be loaded, and the clips' sound at the volume and speed
// laws, measured on the samples the loopback device renders.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "tests/animation/animation_fixture.h"

namespace zarvo {
namespace {

using testing::Rms;

// Every command that takes a slot, run with that slot.
const std::vector<std::pair<const char*, std::function<void(int)>>> kSlotCommands = {
    {"DeleteAnimation", [](int id) { DeleteAnimation(id); }},
    {"PlayAnimation", [](int id) { PlayAnimation(id); }},
    {"PlayAnimation rect", [](int id) { PlayAnimation(id, 0, 0, 10, 10); }},
    {"PlayAnimation image", [](int id) { PlayAnimation(id, 1); }},
    {"LoopAnimation", [](int id) { LoopAnimation(id); }},
    {"LoopAnimation rect", [](int id) { LoopAnimation(id, 0, 0, 10, 10); }},
    {"LoopAnimation image", [](int id) { LoopAnimation(id, 1); }},
    {"StopAnimation", [](int id) { StopAnimation(id); }},
    {"PauseAnimation", [](int id) { PauseAnimation(id); }},
    {"ResumeAnimation", [](int id) { ResumeAnimation(id); }},
    {"PlaceAnimation", [](int id) { PlaceAnimation(id, 0, 0, 10, 10); }},
    {"SetAnimationVolume", [](int id) { SetAnimationVolume(id, 50); }},
    {"SetAnimationSpeed", [](int id) { SetAnimationSpeed(id, 50); }},
    {"AnimationPlaying", [](int id) { EXPECT_EQ(AnimationPlaying(id), 0); }},
    {"AnimationPaused", [](int id) { EXPECT_EQ(AnimationPaused(id), 0); }},
    {"AnimationLooping", [](int id) { EXPECT_EQ(AnimationLooping(id), 0); }},
    {"AnimationVolume", [](int id) { EXPECT_EQ(AnimationVolume(id), 0); }},
    {"AnimationSpeed", [](int id) { EXPECT_EQ(AnimationSpeed(id), 0); }},
    {"AnimationPositionX", [](int id) { EXPECT_EQ(AnimationPositionX(id), 0); }},
    {"AnimationPositionY", [](int id) { EXPECT_EQ(AnimationPositionY(id), 0); }},
    {"AnimationWidth", [](int id) { EXPECT_EQ(AnimationWidth(id), 0); }},
    {"AnimationHeight", [](int id) { EXPECT_EQ(AnimationHeight(id), 0); }},
};

// Only the fixture's setup is needed; each test writes the clips it uses.
class Slots : public testing::AnimationTest {};

TEST_F(Slots, SlotsOutOfRangeThenEmptySlots) {
  // Each command first gets numbers outside the range (0, 33 and -1), which must give 2001, then
  // slot 5, which is in range but never loaded and must give 2004.
  for (const auto& [name, command] : kSlotCommands) {
    for (int id : {0, 33, -1}) {
      // errorSlot is cleared before every call, so each expectation sees only the code of that one
      // command.
      errorSlot = 0;
      command(id);
      EXPECT_EQ(errorSlot, 2001) << name << " " << id;
    }
    errorSlot = 0;
    command(5);
    EXPECT_EQ(errorSlot, 2004) << name;
  }
  errorSlot = 0;
  EXPECT_EQ(AnimationExist(33), 0);
  EXPECT_EQ(errorSlot, 2001);
  errorSlot = 0;
  // AnimationExist is checked apart from the table: like the others it reports 2001 for a bad
  // number, but it returns 0 for an empty slot without any report.
  EXPECT_EQ(AnimationExist(5), 0);
  EXPECT_EQ(errorSlot, 0) << "AnimationExist reports only the range";
}

TEST_F(Slots, BadFilesFailWithTheSlotEmpty) {
  const std::string clip = RgbClip();
  // The valid clip's bytes are read back so that their first 100 bytes can be written as a file
  // cut in its header.
  const std::string bytes = testing::TempFolder::read(clip);
  std::filesystem::create_directory(folder / "folder");
  testing::ClipPlan huge = testing::YuvClip();
  // A one-frame 4112x16 clip from the same generator is a well-formed file whose only fault is a
  // width past 4096.
  huge.width = 4112;
  huge.height = 16;
  huge.frames = 1;
  struct Case {
    const char* what;
    std::string path;
  };
  // The playlist and concatenation cases name the valid clip, so they must fail even though the
  // clip they point at loads on its own.
  const Case cases[] = {
      {"missing", folder / "missing.avi"},
      {"a folder", folder / "folder"},
      {"empty", folder.write("empty.mkv", "")},
      {"text", folder.write("text.avi", "no pictures here, only words\n")},
      {"cut in its header", folder.write("cut.mkv", bytes.substr(0, 100))},
      {"a sound without pictures", folder.write("sound.wav", testing::WavBytes(1, 22050, 16, std::string(4410, '\0')))},
      {"pictures wider than 4096", Clip("huge.avi", huge)},
      {"a playlist naming a clip", folder.write("list.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" + clip + "\n#EXT-X-ENDLIST\n")},
      {"a concatenation naming a clip", folder.write("list.ffconcat", "ffconcat version 1.0\nfile '" + clip + "'\n")},
  };
  for (const Case& c : cases) {
    errorSlot = 0;
    LoadAnimation(c.path.c_str(), 7);
    EXPECT_EQ(errorSlot, 2002) << c.what;
    EXPECT_EQ(AnimationExist(7), 0) << c.what;
  }
  // An empty name and a null pointer both count as a file that cannot be loaded, giving 2002.
  for (const char* name : {"", static_cast<const char*>(nullptr)}) {
    errorSlot = 0;
    LoadAnimation(name, 7);
    EXPECT_EQ(errorSlot, 2002);
  }
  errorSlot = 0;
  // With a good file, slot 33 still reports 2001, so the range is checked whatever the file.
  LoadAnimation(clip.c_str(), 33);
  EXPECT_EQ(errorSlot, 2001);
}

TEST_F(Slots, LoadingOverALoadedSlotEmptiesItFirst) {
  const std::string clip = RgbClip();
  LoadAnimation(clip.c_str(), 1);
  // Position, volume and playing state are all changed, so the second load must bring back the
  // defaults (volume 100, speed 100, position 0) rather than carry them over.
  PlaceAnimation(1, 5, 6, 7, 8);
  SetAnimationVolume(1, 40);
  PlayAnimation(1);
  LoadAnimation(YuvClip().c_str(), 1);
  EXPECT_EQ(AnimationExist(1), 1);
  EXPECT_EQ(AnimationPlaying(1), 0);
  EXPECT_EQ(AnimationVolume(1), 100);
  EXPECT_EQ(AnimationSpeed(1), 100);
  EXPECT_EQ(AnimationPositionX(1), 0);
  // 64 is the YUV clip's own width, which shows that the new file's data replaced the old.
  EXPECT_EQ(AnimationWidth(1), 64);
  // A failed load into a loaded slot empties it as well, so the DeleteAnimation after it finds
  // nothing and reports 2004.
  LoadAnimation((folder / "missing.mkv").c_str(), 1);
  EXPECT_EQ(errorSlot, 2002);
  EXPECT_EQ(AnimationExist(1), 0) << "a failed load leaves the slot empty";
  DeleteAnimation(1);
  EXPECT_EQ(errorSlot, 2004);
}

TEST_F(Slots, LoadingGoesThroughTheMediaHooks) {
  // The hooks are captureless lambdas, so they record into a static vector, which is cleared first
  // because it outlives a single test.
  static std::vector<std::string> seen;
  seen.clear();
  core().prepareFile = [](const char* name) { seen.push_back(std::string("prepare ") + name); };
  core().finishFile = [](const char* name) { seen.push_back(std::string("finish ") + name); };
  const std::string clip = RgbClip();
  LoadAnimation(clip.c_str(), 2);
  EXPECT_EQ(seen, (std::vector<std::string>{"prepare " + clip, "finish " + clip}));
  // The hooks are reset so that later tests do not call them.
  core().prepareFile = core().finishFile = nullptr;
}

class Sound : public testing::AnimationTest {
 protected:
  // Lets `ms` pass in steps of 10 ms (with the media updates) and returns the left channel heard.
  std::vector<float> Listen(int ms) {
    // Draining first throws away what was rendered earlier, so the result holds only the samples
    // of this window.
    platform::audio::TakeRendered();
    // Each 10 ms step moves the clock and runs the media updates, so Listen(200) takes 20 steps.
    for (int t = 0; t < ms; t += 10) At(clock.milliseconds(), 10);
    const std::vector<float> frames = platform::audio::TakeRendered();
    std::vector<float> left;
    // The rendered samples are interleaved left and right, so the even indices are the left
    // channel, and i + 1 < size drops an unpaired last sample.
    for (std::size_t i = 0; i + 1 < frames.size(); i += 2) left.push_back(frames[i]);
    return left;
  }
};

TEST_F(Sound, TheClipsToneFollowsTheVolumeLaw) {
  LoadAnimation(RgbClip().c_str(), 1);
  LoopAnimation(1, 2);
  // The first 50 ms are heard and dropped, so the measured 200 ms do not include the start of
  // playback.
  Listen(50);
  const double full = Rms(Listen(200));
  // A sine of amplitude 0.5 has an RMS of 0.5 over the square root of 2, about 0.354.
  EXPECT_NEAR(full, 0.5 / std::sqrt(2.0), 0.01) << "the clip's tone at half scale";
  EXPECT_NEAR(testing::ToneFrequency(Listen(200), testing::kRate), 1000.0, 10.0);
  struct Case {
    int volume;
    double gain;
  };
  // Each gain is the level expected relative to volume 100: 150 is heard at full level, like 100,
  // and 0 is silence, where the 1e-9 term keeps the tolerance above zero.
  for (const Case c : {Case{50, 0.237137}, Case{1, 0.057876}, Case{0, 0.0}, Case{150, 1.0}}) {
    SetAnimationVolume(1, c.volume);
    Listen(50);
    EXPECT_NEAR(Rms(Listen(200)), full * c.gain, full * c.gain * 0.02 + 1e-9) << c.volume;
    EXPECT_EQ(AnimationVolume(1), c.volume);
  }
}

TEST_F(Sound, SpeedRaisesThePitchAndPauseSilences) {
  LoadAnimation(RgbClip().c_str(), 1);
  // At speed 150 the 1000 Hz tone is expected at 1500 Hz, within 1%, so speed changes the pitch
  // along with the rate.
  SetAnimationSpeed(1, 150);
  LoopAnimation(1, 2);
  Listen(50);
  EXPECT_NEAR(testing::ToneFrequency(Listen(200), testing::kRate), 1500.0, 15.0);
  PauseAnimation(1);
  Listen(20);
  // A paused or stopped clip must render exact zeros, so the peak is compared with 0.0 exactly.
  EXPECT_EQ(testing::Peak(Listen(100)), 0.0);
  ResumeAnimation(1);
  Listen(20);
  // 0.3 is just under the full level of about 0.354, so after resuming the tone is heard near full
  // level again.
  EXPECT_GT(Rms(Listen(100)), 0.3);
  StopAnimation(1);
  Listen(20);
  EXPECT_EQ(testing::Peak(Listen(100)), 0.0);
}

}  // namespace
}  // namespace zarvo
