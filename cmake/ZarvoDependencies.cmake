# Third-party libraries the engine links privately. Only platform/ includes their headers.
# Each entry: the Debian package that provides it (see build.sh) and what it is for.

set(ZARVO_PRIVATE_LIBS ${CMAKE_DL_LIBS})  # libc: extension libraries by name

# libsdl2-dev: the real window, its events, cursors and message-box dialogs (platform/window/sdl).
find_package(SDL2 REQUIRED)
list(APPEND ZARVO_PRIVATE_LIBS SDL2::SDL2)
