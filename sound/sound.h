// Sound: numbered sounds (1 to 22,000,000) loaded from WAV files in any codec, played once or
// looped, with volume, pan and speed; positional sounds heard by one listener; recording from
// the input device into a sound. Positions in the play and loop commands are byte offsets into
// the sound's PCM data (rounded down to a sample frame); 3D positions are in command units
// (100 to a unit of distance), in left-handed coordinates (x right, y up, z ahead).
//
// Failures: 3001 id out of range, 3004 no such sound (in that order), then the command's own
// code: 3000 play position, 3002 empty name or load failed, 3003 id in use, 3005 volume,
// 3006 frequency, 3007 pan, 3008 nothing recorded. A failed command changes nothing. While no
// audio device could be opened every command does nothing and every query returns 0.
#pragma once

#include <cstdint>

namespace zarvo {

// ---- Store ------------------------------------------------------------------------------------
void LoadSound(const char* fileName, int id);             // an ordinary sound (volume, pan, speed)
void Load3DSound(const char* fileName, int id);           // a positional sound; mono files only
void CloneSound(int newId, int sourceId);                  // shares the source's samples; stops the source
void DeleteSound(int id);                                  // stops and removes the sound

// ---- Playback ---------------------------------------------------------------------------------
void PlaySound(int id);                                    // once, from the start
void PlaySound(int id, int position);                      // once, from the byte position (0..22,000,000)
void LoopSound(int id);                                    // looped over the whole sound
void LoopSound(int id, int loopStart);                     // looped from loopStart to the end
void LoopSound(int id, int loopStart, int loopEnd);        // looped between the two byte positions
void LoopSound(int id, int loopStart, int loopEnd, int initialPosition);  // ... starting at the position
void StopSound(int id);                                    // stops and rewinds
void PauseSound(int id);                                   // stops where it is
void ResumeSound(int id);                                  // plays on from where it paused

// ---- Levels -----------------------------------------------------------------------------------
void SetSoundPan(int id, int pan);                         // -10,000 (left only) .. 10,000 (right only)
void SetSoundSpeed(int id, int frequency);                 // playback rate, 100..100,000 Hz
void SetSoundVolume(int id, int percent);                  // 0..100: 0 to -96 dB
void SetSoundVolumeRaw(int id, int attenuation);           // hundredths of a decibel, -10,000..0

// ---- Positional sound and listener --------------------------------------------------------------
void PositionSound(int id, float x, float y, float z);     // positional sounds; sent once moved 9 units
void PositionListener(float x, float y, float z);          // the listener's position
void RotateListener(float angleX, float angleY, float angleZ);  // the listener's orientation, degrees
void SetSoundDistance(float distance);                     // every positional sound: minimum d, maximum 3,000 d

// ---- Recording ----------------------------------------------------------------------------------
void RecordSound(int id);                                  // records 5 seconds (22,050 Hz, 16-bit mono)
void RecordSound(int id, int duration);                    // ms; 0 nothing, < 0 until stopped (one hour at most)
void StopRecordingSound();                                 // ends the recording; it becomes the sound
void SaveSound(const char* fileName, int id);              // writes a recorded sound as a WAV file

// ---- Raw data (the memblock conversions) -------------------------------------------------------
// The wave format block of PCM samples.
struct SoundFormat {
  std::uint16_t formatTag = 0;  // 1: PCM
  std::uint16_t channels = 0;
  std::uint32_t samplesPerSecond = 0;
  std::uint32_t averageBytesPerSecond = 0;
  std::uint16_t blockAlign = 0;
  std::uint16_t bitsPerSample = 0;
  std::uint16_t extraSize = 0;
};
struct SoundData {
  std::uint8_t* bytes = nullptr;  // a copy, freed by GetSoundData with a mode other than 1
  std::uint32_t size = 0;
  SoundFormat format;                 // of the kept samples: PCM, 8 or 16 bits
  std::int32_t bitsPerSecond = 0;     // average bytes per second x 8
  std::int32_t samplesPerSecond = 0;  // average bytes per second / bytes per sample (all channels)
  std::int32_t seconds = 0;           // size / average bytes per second, whole seconds
};
// Mode 1: a copy of the sound's PCM bytes with their format; false (nothing reported, data
// untouched) when there is no such sound. Other modes free data->bytes.
bool GetSoundData(int id, int mode, SoundData* data);
// An ordinary sound of `size` bytes in `format` (any WAV codec), replacing sound `id`; false
// with 3001, or 3002 when the format or bytes make no sound (the id is then free).
bool MakeSoundFromData(int id, const std::uint8_t* bytes, std::uint32_t size, const SoundFormat& format);

// ---- Queries ------------------------------------------------------------------------------------
int SoundExist(int id);                                    // 1 or 0
int SoundType(int id);                                     // 1 for a positional sound
int SoundPlaying(int id);                                  // the playing flag
int SoundLooping(int id);                                  // the looping flag
int SoundPaused(int id);                                   // the paused flag
int GetSoundPan(int id);                                   // the pan; 0 for a positional sound
int GetSoundSpeed(int id);                                 // the playback frequency, Hz
int GetSoundVolume(int id);                                // the volume as last set
float SoundPositionX(int id);                              // the position, command units
float SoundPositionY(int id);                              // the position's y, command units
float SoundPositionZ(int id);                              // the position's z, command units
float GetSoundPositionX(int id);                           // the position, units of distance
float GetSoundPositionY(int id);                           // the position's y, units of distance
float GetSoundPositionZ(int id);                           // the position's z, units of distance
float ListenerPositionX();                                 // the listener's position, command units
float ListenerPositionY();                                 // the listener's y, command units
float ListenerPositionZ();                                 // the listener's z, command units
float ListenerAngleX();                                    // the listener's angles, degrees
float ListenerAngleY();                                    // the listener's angle about y, degrees
float ListenerAngleZ();                                    // the listener's angle about z, degrees

// ---- Reserved -----------------------------------------------------------------------------------
float SoundReserved1();                                    // returns 0.0, nothing else
float SoundReserved2();                                    // returns 0.0, nothing else
float SoundReserved3();                                    // returns 0.0, nothing else
float SoundReserved4();                                    // returns 0.0, nothing else
float SoundReserved5();                                    // returns 0.0, nothing else
float SoundReserved6();                                    // returns 0.0, nothing else
void SoundReserved7();                                     // reports runtime error 116, nothing else

}  // namespace zarvo
