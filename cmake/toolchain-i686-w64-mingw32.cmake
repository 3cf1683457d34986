# 32-bit Windows programs from Debian's MinGW-w64 cross compilers (g++-mingw-w64-i686), beside
# the 32-bit Vexbit.dll. Built and linked only: Debian's wine64 runs no 32-bit programs.
set(RIPPER_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
