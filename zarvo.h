// Zarvo: every command of the engine. Include this one header.
#pragma once

#include "bitmap/bitmap.h"
#include "core/core.h"
#include "core/errors.h"
#include "core/maths.h"
#include "core/timing.h"
#include "core/window.h"
#include "display/display.h"
#include "draw2d/draw2d.h"
#include "image/image.h"
#include "input/input.h"
#include "music/music.h"
#include "sound/sound.h"
#include "sprite/sprite.h"
#include "text/strings.h"
#include "text/text.h"
#include "vectors/vectors.h"
