# The part of the MinGW-w64 cross toolchains that both targets share; the toolchain files set
# RIPPER_MINGW_TRIPLE and CMAKE_SYSTEM_PROCESSOR, then include this file.
set(CMAKE_SYSTEM_NAME Windows)

# The -posix flavour of the compilers: its C++ library has std::thread and std::mutex.
set(CMAKE_C_COMPILER ${RIPPER_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RIPPER_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${RIPPER_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${RIPPER_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes (and the thread library under them) are linked in, so that the programs
# need no MinGW DLLs beside them, only DLLs that come with Windows.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
