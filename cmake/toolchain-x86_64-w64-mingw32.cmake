# 64-bit Windows programs from Debian's MinGW-w64 cross compilers (g++-mingw-w64-x86-64); the
# tests run under Wine (wine64), which the top-level CMakeLists.txt sets up as the emulator.
set(RIPPER_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
