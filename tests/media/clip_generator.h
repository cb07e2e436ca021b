// The test clips, made with libavcodec's own encoders: pictures whose every pixel is known (a
// colour per frame from a table, with a white 8x8 square that moves 4 pixels a frame) and,
// optionally, a 1 kHz tone.
//   clip_rgb.mkv: FFV1 in RGB (lossless), 64x48, 12 frames at 12 fps, and the tone as 16-bit
//                 PCM at 22,050 Hz mono (one second);
//   clip_yuv.avi: MPEG-4 Part 2 in yuv420p, the same pictures, no sound.
#pragma once

#include <cstdint>
#include <string>

namespace zarvo::testing {

struct ClipPlan {
  enum class Codec { Ffv1Rgb, Mpeg4 };
  Codec codec = Codec::Ffv1Rgb;
  int width = 64, height = 48;
  int frames = 12;
  int fps = 12;
  bool sound = false;  // the tone, as long as the pictures last
  int soundRate = 22050;
  double toneHertz = 1000;
  double toneAmplitude = 0.5;  // of full scale
  // Pictures with moving detail (a grain over a drifting gradient) in place of flat colours,
  // so a codec has work to do (for benchmarks; their pixels are not the table's).
  bool textured = false;
};

ClipPlan RgbClip();  // clip_rgb.mkv
ClipPlan YuvClip();  // clip_yuv.avi

// The square's size and row: frame k's square covers x 4k..4k+7 and y 4..11.
inline constexpr int kSquareSize = 8, kSquareTop = 4;

// Colour k (0xRRGGBB) of the table; frames beyond it take the colours again.
std::uint32_t ClipColour(int frame);
// Pixel (x, y) of frame k: white inside the square, else the frame's colour.
std::uint32_t ClipPixel(int frame, int x, int y);

// Writes the clip (the container chosen by the name's ending); false with the reason.
bool WriteClip(const std::string& path, const ClipPlan& plan, std::string& error);

}  // namespace zarvo::testing
