// Animations: video files in 32 numbered slots, played with their sound on screen (over the
// finished frame, scaled to a rectangle) or into an image (which sprites and 3D objects can
// show). Slots run from 1 to 32; failures go to the error slot (2001 slot outside 1..32, 2002
// a file that cannot be loaded, 2004 an empty slot; 501 an image number outside 1..22,000,000).
#pragma once

namespace zarvo {

// ---- Loading ------------------------------------------------------------------------------------
// Empties the slot, then opens the file: a video stream is needed; its sound, if any, plays too.
// The placement becomes (0, 0) and the video's own size.
void LoadAnimation(const char* file, int animation);
void DeleteAnimation(int animation);  // stops it and empties the slot

// ---- Playing ------------------------------------------------------------------------------------
void PlayAnimation(int animation);                                            // from the start, where it is placed
void PlayAnimation(int animation, int left, int top, int right, int bottom);  // placed there first
void PlayAnimation(int animation, int image);  // each picture into the image (made at the video's size when absent)
void LoopAnimation(int animation);  // as PlayAnimation, starting again at the end
void LoopAnimation(int animation, int left, int top, int right, int bottom);  // placed there first
void LoopAnimation(int animation, int image);  // each picture into the image
void StopAnimation(int animation);    // stop and rewind; nothing is drawn
void PauseAnimation(int animation);   // the picture stays
void ResumeAnimation(int animation);  // goes on from where it was paused
// The on-screen rectangle (right and bottom excluded); an inverted or empty one draws nothing.
void PlaceAnimation(int animation, int left, int top, int right, int bottom);

// ---- Volume and speed ---------------------------------------------------------------------------
void SetAnimationVolume(int animation, int volume);  // percent, the music law (above 100 heard as 100)
void SetAnimationSpeed(int animation, int speed);    // percent, pictures and sound; 0 and below keep the rate

// ---- Queries (2001 or 2004 give 0) ----------------------------------------------------------------
int AnimationExist(int animation);   // 1 or 0 (2001 only)
int AnimationPlaying(int animation);  // 1 while playing (paused included)
int AnimationPaused(int animation);  // 1 while paused
int AnimationLooping(int animation);  // 1 when started by LoopAnimation
int AnimationVolume(int animation);  // as last set: 100 after a load
int AnimationSpeed(int animation);  // as last set: 100 after a load
int AnimationPositionX(int animation);  // the placement's left and top
int AnimationPositionY(int animation);  // the placement's top
int AnimationWidth(int animation);      // the placement's size (the video's own after a load)
int AnimationHeight(int animation);  // the placement's height

}  // namespace zarvo
