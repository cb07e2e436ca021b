// Music files as streams the audio layer plays: the decoder is chosen by the file's content.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/audio.h"

namespace zarvo::platform::media {

// Opens a music file and decodes its first block: MIDI ("MThd", or a RIFF "RMID" file) through
// FluidSynth, anything libsndfile reads (WAV, AIFF, FLAC, Ogg Vorbis and Opus, MP3, ...), else
// the sound of whatever the video layer opens (AAC, M4A, a video's sound). Null, with the
// reason in `reason`, when no decoder can read it or its first block does not decode.
std::unique_ptr<audio::StreamSource> OpenMusicFile(const std::string& path, std::string& reason);

// ---- Soundfont --------------------------------------------------------------------------------
// The General MIDI soundfont MIDI music plays with: ZARVO_SOUNDFONT when it is set (and then
// only it), else the first of default-GM.sf2, TimGM6mb.sf2 and FluidR3_GM.sf2 found in
// /usr/share/sounds/sf2/. Empty when none can be read.
std::string FindSoundfont();

}  // namespace zarvo::platform::media
