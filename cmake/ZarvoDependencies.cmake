# Third-party libraries the engine links privately. Only platform/ includes their headers.
# Each entry: the Debian package that provides it (see build.sh) and what it is for.

set(ZARVO_PRIVATE_LIBS ${CMAKE_DL_LIBS})  # libc: extension libraries by name

# Image files (platform/gfxutil): PNG through libpng (libpng-dev), JPEG through libjpeg-turbo
# (libjpeg62-turbo-dev). BMP, TGA and DDS are read and written by our own code.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
list(APPEND ZARVO_PRIVATE_LIBS PNG::PNG JPEG::JPEG)

# libsdl2-dev: the real window, its events, cursors and message-box dialogs (platform/window/sdl).
find_package(SDL2 REQUIRED)
list(APPEND ZARVO_PRIVATE_LIBS SDL2::SDL2)

# Fonts (platform/font): faces found by name through fontconfig (libfontconfig-dev) and drawn
# by FreeType (libfreetype-dev); the fixed 8x15 font is DejaVu Sans Mono (fonts-dejavu-core).
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)
list(APPEND ZARVO_PRIVATE_LIBS Freetype::Freetype Fontconfig::Fontconfig)

# Sound (platform/audio): OpenAL Soft (libopenal-dev) mixes, spatialises and captures, and its
# loopback device renders headless; libsndfile (libsndfile1-dev) reads WAV files in every codec
# and writes recordings.
find_package(PkgConfig REQUIRED)
pkg_check_modules(OpenAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(SndFile REQUIRED IMPORTED_TARGET sndfile)
list(APPEND ZARVO_PRIVATE_LIBS PkgConfig::OpenAL PkgConfig::SndFile)

# libenet-dev: reliable and unreliable UDP channels between peers (platform/net).
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
list(APPEND ZARVO_PRIVATE_LIBS PkgConfig::ENET)

# libcurl4-openssl-dev: the FTP client, with TLS and the multi interface (platform/inet).
find_package(CURL REQUIRED)
list(APPEND ZARVO_PRIVATE_LIBS CURL::libcurl)

# The network service thread (platform/net).
find_package(Threads REQUIRED)
list(APPEND ZARVO_PRIVATE_LIBS Threads::Threads)
# Music and video (platform/media, platform/video): FluidSynth (libfluidsynth-dev) renders MIDI
# music into our streams; libavformat, libavcodec, libswscale and libswresample
# (libavformat-dev, libavcodec-dev, libswscale-dev, libswresample-dev) read video files, their
# pictures and sound, and music files libsndfile does not read.
pkg_check_modules(FluidSynth REQUIRED IMPORTED_TARGET fluidsynth)
pkg_check_modules(LibAV REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale libswresample)
list(APPEND ZARVO_PRIVATE_LIBS PkgConfig::FluidSynth PkgConfig::LibAV)
