// Built for 32-bit x86: a library a 64-bit program cannot load.
extern "C" int f0() { return 7; }
