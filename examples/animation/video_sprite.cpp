// Video sprite: writes a short MIDI tune and loops it as music, and plays a small video clip
// with its sound into the image of a sprite that turns in the middle of the window. Space
// pauses and resumes both, Escape ends. The clip, clip_rgb.mkv, lies beside the program (it was
// made by the project's clip generator). Without a person at the keyboard (a headless run) an
// input script pauses, resumes and ends; the program also ends by itself after ten seconds.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <zarvo.h>

using namespace zarvo;

static std::int32_t errorSlot = 0;

namespace {

constexpr int kMusic = 1, kClip = 1, kImage = 1, kSprite = 1;

// A four-bar tune on a vibraphone as a Standard MIDI File: format 0, 480 ticks a beat.
std::string Tune() {
  const unsigned char notes[] = {60, 64, 67, 72, 71, 67, 64, 62, 60, 65, 69, 72, 71, 67, 62, 59};
  std::string track("\x00\xC0\x0B", 3);  // program 12: vibraphone
  for (unsigned char n : notes) {
    track += std::string("\x00\x90", 2) + static_cast<char>(n) + '\x50';        // note on at once
    track += std::string("\x83\x60\x80", 3) + static_cast<char>(n) + '\x40';   // off 480 ticks later
  }
  track += std::string("\x00\xFF\x2F\x00", 4);
  auto be32 = [](std::size_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  return "MThd" + be32(6) + std::string("\x00\x00\x00\x01\x01\xE0", 6) + "MTrk" + be32(track.size()) + track;
}

// The clip beside this program, or in the current folder.
std::string ClipPath() {
  std::error_code error;
  const auto beside = std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / "clip_rgb.mkv";
  return !error && std::filesystem::exists(beside) ? beside.string() : "clip_rgb.mkv";
}

}  // namespace

int main() {
  setenv("ZARVO_INPUT", "1500:key=space,2500:key=space,4000:key=escape", 0);  // kept when the caller gave one
  InitCoreData();
  SetCoreErrorHandler(&errorSlot);
  if (OpenDisplay(1, 640, 480, 32, nullptr, "Video sprite") != 0) return 1;

  const std::string tune = (std::filesystem::temp_directory_path() / ("zarvo-tune-" + std::to_string(getpid()) + ".mid")).string();
  std::ofstream(tune, std::ios::binary) << Tune();
  LoadMusic(tune.c_str(), kMusic);
  std::filesystem::remove(tune);
  LoadAnimation(ClipPath().c_str(), kClip);
  if (MusicExist(kMusic) == 0 || AnimationExist(kClip) == 0) {
    std::printf("the tune or the clip could not be loaded (error %d)\n", errorSlot);
    return 1;
  }
  SetMusicVolume(kMusic, 80);
  LoopMusic(kMusic);
  LoopAnimation(kClip, kImage);  // makes the image at the clip's size

  // The sprite shows the clip's image four times as large, turning about its middle.
  const int width = AnimationWidth(kClip) * 4, height = AnimationHeight(kClip) * 4;
  Sprite(kSprite, 320, 240, kImage);
  SizeSprite(kSprite, width, height);
  OffsetSprite(kSprite, width / 2, height / 2);  // in the sprite's size on screen

  const std::uint32_t start = Timer();
  bool spaceWasDown = false;
  while (PumpMessages() == 0 && EscapeKey() == 0 && Timer() - start < 10000) {
    const bool spaceDown = SpaceKey() != 0;
    if (spaceDown && !spaceWasDown) {
      if (MusicPaused(kMusic) == 1) {
        ResumeMusic(kMusic);
        ResumeAnimation(kClip);
        std::printf("resumed\n");
      } else {
        PauseMusic(kMusic);
        PauseAnimation(kClip);
        std::printf("paused\n");
      }
    }
    spaceWasDown = spaceDown;
    if (AnimationPaused(kClip) == 0) RotateSprite(kSprite, static_cast<float>(Timer() - start) * 0.09f);
    Cls(Rgb(20, 30, 60));
    Wait(15);
  }
  std::printf("done\n");
  return 0;
}
