# Third-party libraries the engine links privately. Only platform/ includes their headers.
# Each entry: the Debian package that provides it (see build.sh) and what it is for.

set(ZARVO_PRIVATE_LIBS ${CMAKE_DL_LIBS})  # libc: extension libraries by name
