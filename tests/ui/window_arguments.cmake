# Runs the window program (under EMULATOR, if given) with --help and with --version and checks
# that each prints its text on standard output and ends with status 0 without opening a window
# (the caller takes the display away).
foreach(arg --help --version)
    execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${arg} RESULT_VARIABLE status
                    OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
    if(arg STREQUAL "--help")
        set(expected "^Usage: ripper \\[--help\\] \\[--version\\]\r?\n.*--version  Prints")
    else()
        set(expected "^ripper ${VERSION}\r?\n$")
    endif()
    if(NOT status EQUAL 0 OR NOT out MATCHES "${expected}")
        message(FATAL_ERROR "ripper ${arg}: status ${status}\nout: ${out}\nerr: ${err}")
    endif()
endforeach()
