// libsndfile 1.2 leaves libvorbis's stream information (about 6 KB) allocated when an Ogg
// Vorbis file is malformed: its header reading fails after vorbis_info_init. The sanitizer
// build's leak check is told about it (the engine's own allocations stay checked).
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() { return "leak:vorbis_info_init\n"; }
