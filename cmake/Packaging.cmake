# What `cpack` makes of a build: the install layout and the CPack settings, in this one file.
# On Linux it is a Debian package, on Windows a zip; each system's generator and layout goes
# under its own condition.

set(CPACK_PACKAGE_NAME kestova-ripper)
set(CPACK_PACKAGE_VENDOR Kestova)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Kestova <kestova@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rips the level art out of emulator save states")
set(CPACK_PACKAGE_DESCRIPTION [[
The Kestova Ripping Tool reads the level art of a 16-bit console platform game
out of an emulator save state (the palette, the 8x8 patterns, the 16x16 tiles
and the 128x128 or 256x256 tiles), shows it in a window (ripper) and writes it
as BMP or indexed PNG sheets, also from the command line (ripper-cli), which
draws whole levels as well. Sample save states of its own art come with it.]])
# Packages land in the build folder, wherever cpack is run from.
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)

# Builds under the sanitizers are for testing, never for a package.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING AND NOT RIPPER_SANITIZE)
    # The programs and libVexbit.so share a private folder, so that loading the library from
    # the program's own folder (which /proc/self/exe names, through the links in bin) finds it.
    set(RIPPER_PRIVATE_DIR lib/kestova-ripper)
    set(RIPPER_SAMPLES_DIR share/kestova-ripper/samples)
    set(RIPPER_DOC_DIR share/doc/kestova-ripper)
    set(RIPPER_PACKAGING_SOURCE ${CMAKE_SOURCE_DIR}/packaging/linux)
    set(RIPPER_PACKAGING_BINARY ${CMAKE_BINARY_DIR}/packaging)
    set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
        GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

    set(RIPPER_PROGRAMS ripper-cli)
    if(TARGET ripper)
        list(APPEND RIPPER_PROGRAMS ripper)
    endif()
    install(TARGETS ${RIPPER_PROGRAMS} RUNTIME DESTINATION ${RIPPER_PRIVATE_DIR})
    install(TARGETS Vexbit LIBRARY DESTINATION ${RIPPER_PRIVATE_DIR})
    # The shipped kind files, in kinds/ beside the programs, where they look for them.
    install(DIRECTORY ${CMAKE_SOURCE_DIR}/kinds/ DESTINATION ${RIPPER_PRIVATE_DIR}/kinds
            FILES_MATCHING PATTERN "*.toml")

    # Relative links: bin/<program> to the program, and one beside the programs to each sample,
    # where the load dialog's browse opens. The samples are whatever make-samples wrote.
    file(RELATIVE_PATH RIPPER_BIN_TO_PRIVATE /usr/bin /usr/${RIPPER_PRIVATE_DIR})
    file(RELATIVE_PATH RIPPER_PRIVATE_TO_SAMPLES /usr/${RIPPER_PRIVATE_DIR}
         /usr/${RIPPER_SAMPLES_DIR})
    file(CONFIGURE OUTPUT ${RIPPER_PACKAGING_BINARY}/install_links.cmake @ONLY CONTENT [[
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
foreach(program @RIPPER_PROGRAMS@)
    file(MAKE_DIRECTORY "${root}/bin")
    file(CREATE_LINK "@RIPPER_BIN_TO_PRIVATE@/${program}" "${root}/bin/${program}" SYMBOLIC)
endforeach()
file(GLOB samples "@RIPPER_BIN_DIR@/sample-*.gs0" "@RIPPER_BIN_DIR@/sample-*.mmd")
if(NOT samples)
    message(FATAL_ERROR "There are no samples in @RIPPER_BIN_DIR@: build the samples target.")
endif()
file(INSTALL ${samples} DESTINATION "${CMAKE_INSTALL_PREFIX}/@RIPPER_SAMPLES_DIR@")
foreach(sample IN LISTS samples)
    get_filename_component(name "${sample}" NAME)
    file(CREATE_LINK "@RIPPER_PRIVATE_TO_SAMPLES@/${name}" "${root}/@RIPPER_PRIVATE_DIR@/${name}"
         SYMBOLIC)
endforeach()
]])
    install(SCRIPT ${RIPPER_PACKAGING_BINARY}/install_links.cmake)

    # The window's icon in the icon theme's sizes, drawn by the window's own code.
    if(TARGET ripper)
        set(RIPPER_ICON_FOLDER ${RIPPER_PACKAGING_BINARY}/icons)
        set(RIPPER_ICON_SIZES 16 32 48 64 128 256)
        set(RIPPER_ICON_FILES)
        foreach(size IN LISTS RIPPER_ICON_SIZES)
            list(APPEND RIPPER_ICON_FILES
                 ${RIPPER_ICON_FOLDER}/hicolor/${size}x${size}/apps/kestova-ripper.png)
        endforeach()
        # Qt wants a private runtime folder, and says so on every run without one.
        set(RIPPER_QT_RUNTIME ${RIPPER_PACKAGING_BINARY}/qt-runtime)
        file(MAKE_DIRECTORY ${RIPPER_QT_RUNTIME})
        file(CHMOD ${RIPPER_QT_RUNTIME} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
        add_custom_command(
            OUTPUT ${RIPPER_ICON_FILES}
            COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                    XDG_RUNTIME_DIR=${RIPPER_QT_RUNTIME} $<TARGET_FILE:make-icons>
                    ${RIPPER_ICON_FOLDER} kestova-ripper ${RIPPER_ICON_SIZES}
            DEPENDS make-icons
            COMMENT "Drawing the window icon for the icon theme"
            VERBATIM)
        add_custom_target(icons ALL DEPENDS ${RIPPER_ICON_FILES})
        install(DIRECTORY ${RIPPER_ICON_FOLDER}/ DESTINATION share/icons)
        install(FILES ${RIPPER_PACKAGING_SOURCE}/kestova-ripper.desktop
                DESTINATION share/applications)
    endif()

    # The manual pages (ripper-cli's made from its --help) and the changelog, compressed as
    # Debian keeps them.
    find_program(RIPPER_HELP2MAN help2man)
    find_program(RIPPER_GZIP gzip REQUIRED)
    set(RIPPER_MAN_FOLDER ${RIPPER_PACKAGING_BINARY}/man)
    set(RIPPER_MAN_PAGES)
    if(RIPPER_HELP2MAN)
        add_custom_command(
            OUTPUT ${RIPPER_MAN_FOLDER}/ripper-cli.1.gz
            COMMAND ${RIPPER_HELP2MAN} --no-info --section=1
                    "--name=rip the level art out of an emulator save state"
                    --include=${RIPPER_PACKAGING_SOURCE}/ripper-cli.h2m
                    --output=${RIPPER_MAN_FOLDER}/ripper-cli.1 $<TARGET_FILE:ripper-cli>
            COMMAND ${RIPPER_GZIP} -9nf ${RIPPER_MAN_FOLDER}/ripper-cli.1
            DEPENDS ripper-cli ${RIPPER_PACKAGING_SOURCE}/ripper-cli.h2m
            COMMENT "Writing the manual page of ripper-cli from its --help"
            VERBATIM)
        list(APPEND RIPPER_MAN_PAGES ${RIPPER_MAN_FOLDER}/ripper-cli.1.gz)
    else()
        message(WARNING "help2man is missing: the package has no manual page of ripper-cli")
    endif()
    string(TIMESTAMP RIPPER_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
    configure_file(${RIPPER_PACKAGING_SOURCE}/changelog.in ${RIPPER_PACKAGING_BINARY}/changelog
                   @ONLY)
    set(RIPPER_COMPRESSED ${RIPPER_PACKAGING_BINARY}/changelog)
    if(TARGET ripper)
        configure_file(${RIPPER_PACKAGING_SOURCE}/ripper.1.in ${RIPPER_MAN_FOLDER}/ripper.1 @ONLY)
        list(APPEND RIPPER_COMPRESSED ${RIPPER_MAN_FOLDER}/ripper.1)
        list(APPEND RIPPER_MAN_PAGES ${RIPPER_MAN_FOLDER}/ripper.1.gz)
    endif()
    foreach(file IN LISTS RIPPER_COMPRESSED)
        add_custom_command(OUTPUT ${file}.gz COMMAND ${RIPPER_GZIP} -9nkf ${file}
                           DEPENDS ${file} VERBATIM)
    endforeach()
    list(TRANSFORM RIPPER_COMPRESSED APPEND .gz OUTPUT_VARIABLE RIPPER_COMPRESSED_FILES)
    add_custom_target(package-files ALL DEPENDS ${RIPPER_MAN_PAGES} ${RIPPER_COMPRESSED_FILES})
    install(FILES ${RIPPER_MAN_PAGES} DESTINATION share/man/man1)
    install(FILES ${RIPPER_PACKAGING_BINARY}/changelog.gz DESTINATION ${RIPPER_DOC_DIR})

    install(FILES ${RIPPER_PACKAGING_SOURCE}/copyright ${CMAKE_SOURCE_DIR}/README.md
            DESTINATION ${RIPPER_DOC_DIR})

    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # The libraries the programs link come from dpkg-shlibdeps; the forms' captions are sized
    # for Liberation Sans, which nothing else pulls in.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-liberation2)
    set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()

# Windows: a zip of the programs with Vexbit.dll beside them (the programs load it from their own
# folder), the samples there too (where the load dialog's "..." opens) and a short readme. A
# build that cannot run its programs (32-bit) made no samples: it packs the Linux build's, which
# are the same files.
if(WIN32 AND NOT RIPPER_SANITIZE)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(RIPPER_WINDOWS_ARCH x64)
        set(RIPPER_WINDOWS_NAME "64-bit Windows")
    else()
        set(RIPPER_WINDOWS_ARCH x86)
        set(RIPPER_WINDOWS_NAME "32-bit Windows")
    endif()
    if(RIPPER_RUNS_PROGRAMS)
        set(RIPPER_SAMPLE_SOURCE ${RIPPER_BIN_DIR})
    else()
        set(RIPPER_SAMPLE_SOURCE ${PROJECT_SOURCE_DIR}/build/release/bin CACHE PATH
            "Where the zip takes the samples from, in a build that cannot make them")
    endif()
    set(RIPPER_PACKAGING_BINARY ${CMAKE_BINARY_DIR}/packaging)
    configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/README.txt.in
                   ${RIPPER_PACKAGING_BINARY}/README.txt @ONLY NEWLINE_STYLE CRLF)

    set(RIPPER_PROGRAMS ripper-cli)
    if(TARGET ripper)
        list(APPEND RIPPER_PROGRAMS ripper)
    endif()
    install(TARGETS ${RIPPER_PROGRAMS} RUNTIME DESTINATION .)
    install(FILES ${RIPPER_BIN_DIR}/Vexbit.dll ${RIPPER_PACKAGING_BINARY}/README.txt
            DESTINATION .)
    install(DIRECTORY ${CMAKE_SOURCE_DIR}/kinds/ DESTINATION kinds FILES_MATCHING PATTERN "*.toml")
    file(CONFIGURE OUTPUT ${RIPPER_PACKAGING_BINARY}/install_samples.cmake @ONLY CONTENT [[
file(GLOB samples "@RIPPER_SAMPLE_SOURCE@/sample-*.gs0" "@RIPPER_SAMPLE_SOURCE@/sample-*.mmd")
if(NOT samples)
    message(FATAL_ERROR "There are no samples in @RIPPER_SAMPLE_SOURCE@: build the samples "
                        "target (of the release preset, for a 32-bit build).")
endif()
file(INSTALL ${samples} DESTINATION "${CMAKE_INSTALL_PREFIX}")
]])
    install(SCRIPT ${RIPPER_PACKAGING_BINARY}/install_samples.cmake)

    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME
        ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-windows-${RIPPER_WINDOWS_ARCH})
    # The zip holds one folder of that name.
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()

include(CPack)
