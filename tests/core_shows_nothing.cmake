# Fails when a source of the core includes the dialogs: below the forms and ripper-cli, nothing
# talks to the user; errors and notices travel up as data.
#   cmake -DSOURCE_DIR=<the project> -P core_shows_nothing.cmake
set(rooms core savestate levelart raster tiles map platform)
set(found "")
foreach(room IN LISTS rooms)
    file(GLOB_RECURSE files "${SOURCE_DIR}/ripper/${room}/*.h" "${SOURCE_DIR}/ripper/${room}/*.cpp")
    foreach(file IN LISTS files)
        get_filename_component(name "${file}" NAME)
        if(name MATCHES "^dialogs\\.(h|cpp)$")
            continue()  # the dialogs' own interface
        endif()
        file(STRINGS "${file}" lines REGEX "#include \"platform/dialogs.h\"")
        if(lines)
            list(APPEND found "${file}")
        endif()
    endforeach()
endforeach()
if(found)
    list(JOIN found "\n  " found)
    message(FATAL_ERROR "These sources of the core include platform/dialogs.h:\n  ${found}")
endif()
