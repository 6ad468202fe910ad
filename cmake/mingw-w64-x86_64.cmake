# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix).
# The posix flavour gives std::thread and std::mutex, which Qt needs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LEAFCRAFT_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LEAFCRAFT_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LEAFCRAFT_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${LEAFCRAFT_MINGW_TRIPLE}-windres)

# Libraries and headers come from the MinGW sysroot and from the prefixes the
# build is given (the cross Qt, the cross GoogleTest); programs from the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${LEAFCRAFT_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
