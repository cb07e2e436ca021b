// The decoders the music-file opener chooses from. Each returns null, with the reason, when
// the file is not its kind or does not open.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/audio/audio.h"

namespace zarvo::platform::media {

// libsndfile, reading the file through our own descriptor.
std::unique_ptr<audio::StreamSource> OpenSndfile(const std::string& path, std::string& reason);
// FluidSynth, from a Standard MIDI File's bytes (or a RIFF "RMID" file holding one).
std::unique_ptr<audio::StreamSource> OpenMidi(std::span<const std::uint8_t> file, std::string& reason);
// True when the bytes begin like a MIDI file: "MThd", or RIFF with the form type "RMID".
bool LooksLikeMidi(std::span<const std::uint8_t> head);

}  // namespace zarvo::platform::media
