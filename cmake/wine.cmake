# Windows programs of a cross build run under Wine: the sample maker at build time and the tests
# under CTest, through a small script in the build folder (wine-run) that gives Wine a prefix of
# the build's own. Only 64-bit programs: Debian's wine64 runs no 32-bit ones, so a 32-bit build
# is built and linked but runs nothing.
find_program(RIPPER_WINE wine64 PATHS /usr/lib/wine)
find_program(RIPPER_WINESERVER wineserver PATHS /usr/lib/wine)
if(NOT CMAKE_SIZEOF_VOID_P EQUAL 8)
    message(STATUS "32-bit Windows build: the programs are built and linked, not run")
elseif(NOT RIPPER_WINE OR NOT RIPPER_WINESERVER)
    message(WARNING "wine64 not found (Debian package wine64): the Windows programs are built "
                    "but not run, so there are no samples and no tests")
else()
    set(RIPPER_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
endif()
