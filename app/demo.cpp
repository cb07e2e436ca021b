#include "app/demo.h"

#include "zarvo.h"

namespace zarvo::demo {

// Draws a robot from dots, lines and circles, greets the user under it and waits for a key.
void Main() {
  SetWindowTitle("Mekora");

  const Colour red = Rgb(255, 0, 0);
  const Colour white = Rgb(255, 255, 255);
  const Colour black = Rgb(0, 0, 0);
  const Colour green = Rgb(0, 255, 0);
  const Colour blue = Rgb(0, 0, 255);
  const Colour purple = Rgb(128, 0, 128);
  [[maybe_unused]] const Colour yellow = Rgb(255, 255, 0);

  Cls(Rgb(192, 192, 192));

  // The figure's corners and joints, in the default ink (white).
  static constexpr int kDots[][2] = {{200, 100}, {400, 100}, {200, 200}, {400, 200}, {300, 150},
                                     {300, 170}, {315, 170}, {275, 180}, {325, 180}, {275, 190},
                                     {325, 190}, {225, 200}, {225, 300}, {375, 200}, {375, 300},
                                     {125, 250}, {475, 250}, {250, 400}, {350, 400}};
  for (const auto& dot : kDots) Dot(dot[0], dot[1]);

  // Head.
  Ink(purple, black);
  Line(200, 100, 400, 100);
  Line(400, 100, 400, 200);
  Line(200, 100, 200, 200);
  Line(200, 200, 400, 200);

  // Nose.
  Ink(blue, black);
  Line(300, 170, 315, 170);
  Line(300, 150, 300, 170);

  // Mouth.
  Ink(green, black);
  Line(275, 180, 325, 180);
  Line(325, 180, 325, 190);
  Line(275, 190, 325, 190);
  Line(275, 180, 275, 190);

  // Eyes.
  Ink(red, red);
  Circle(250, 150, 15);
  Circle(250, 150, 5);
  Circle(350, 150, 15);
  Circle(350, 150, 5);

  Ink(white, white);
  Ink(purple, black);

  // Body, arms and legs.
  Line(225, 200, 225, 300);
  Line(375, 200, 375, 300);
  Line(225, 300, 375, 300);
  Line(125, 250, 225, 210);
  Line(475, 250, 375, 210);
  Line(250, 400, 250, 300);
  Line(350, 400, 350, 300);

  Ink(black, black);
  CenterText(300, 250, "Greetings Human!");

  WaitKey();
}

}  // namespace zarvo::demo
