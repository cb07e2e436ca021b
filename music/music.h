// Music: numbered pieces from files (WAV, FLAC, Ogg Vorbis and Opus, MP3, AIFF, MIDI, AAC and
// the sound of video files) and tracks of an audio CD, with play, loop, stop, pause and resume,
// volume and speed. Pieces are streamed as they play. Music numbers run from 1 to 22,000,000;
// failures go to the error slot (3501 bad number, 3502 a file that cannot be loaded, 3503
// number in use, 3504 no such music, 3506 negative speed, 3508 CD track outside 1..22,000,000).
#pragma once

namespace zarvo {

// ---- Loading ------------------------------------------------------------------------------------
void LoadMusic(const char* file, int music);  // a music file, its decoder chosen by its content
void LoadCDMusic(int track, int music);       // track 1, 2, ... of the CD
void DeleteMusic(int music);  // stops the piece and empties the slot

// ---- Playing ------------------------------------------------------------------------------------
void PlayMusic(int music);    // once, from where it is (a piece that has ended stays at its end)
void LoopMusic(int music);    // over and over, without a gap
void StopMusic(int music);    // stop and rewind
void PauseMusic(int music);  // holds the piece where it is
void ResumeMusic(int music);  // goes on from where it was paused

// ---- Volume and speed ---------------------------------------------------------------------------
// Percent: 100 full, 50 is -12.5 dB, 0 and below silent, above 100 heard as 100 (kept as given).
void SetMusicVolume(int music, int volume);
// Percent of the normal rate, pitch and tempo together; 0 keeps the rate (the piece plays on
// whatever its state). CD tracks have no speed.
void SetMusicSpeed(int music, int speed);

// ---- Queries ------------------------------------------------------------------------------------
int MusicExist(int music);    // 1 or 0
int MusicPlaying(int music);  // 1 or 0
int MusicLooping(int music);  // 1 when started by LoopMusic
int MusicPaused(int music);  // 1 while paused
int GetMusicVolume(int music);  // as last set: 100 for a new file piece, 0 for a new CD piece
int GetMusicSpeed(int music);  // percent, as last set: 100 after a load
int GetNumberOfCDTracks();      // 0 when there is no CD

}  // namespace zarvo
