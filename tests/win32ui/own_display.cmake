# cmake -DEMULATOR=... -DWINESERVER=... -DPREFIX=... [-DAFTER=ON] -P own_display.cmake
# Readies the build's Wine prefix for the window test (with AFTER, stops the server the test
# started, whose desktop lost its display with it): windows unmanaged (Xvfb has no window
# manager, and Wine would wait for one: two seconds at every window shown or hidden, and the
# focus given late), and no Wine server running, so that the test's own run starts one, and the
# desktop with it, on the test's display. A server started by a program with no display would
# keep a desktop that draws nowhere.
cmake_minimum_required(VERSION 3.25)
function(stop_server)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${PREFIX} ${WINESERVER} -k
                    OUTPUT_QUIET ERROR_QUIET)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${PREFIX} ${WINESERVER} -w
                    OUTPUT_QUIET ERROR_QUIET)
endfunction()
if(AFTER)
    stop_server()
    return()
endif()
execute_process(COMMAND ${EMULATOR} reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "reg add failed: ${result}")
endif()
stop_server()
