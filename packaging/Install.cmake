# SPDX-License-Identifier: GPL-3.0-or-later
# Installation and the Debian package: `cmake --install build [--prefix DIR]`, `cpack -G DEB`.
#
# The game reads res/ relative to its current directory and never changes it, so the pictures go
# into the game's data folder. The command players type and the menu entry start a launcher that
# runs the game there, unless the current folder has a res/ of its own.
#
# Layout under the prefix (TARVELON_GAMES_LAYOUT, on by default, is Debian's for games):
#                      games layout                       OFF
#   the command        games/tarvelon                     bin/tarvelon
#   the program        lib/games/tarvelon/tarvelon        libexec/tarvelon/tarvelon
#   the pictures       share/games/tarvelon/res/          share/tarvelon/res/

include(GNUInstallDirs)

option(TARVELON_GAMES_LAYOUT "Install as Debian installs games: games/, lib/games/, share/games/" ON)

# The tests install this component alone (`--component tarvelon`), so that their installs write
# install_manifest_tarvelon.txt and leave a player's install_manifest.txt for uninstalling.
set(TARVELON_COMPONENT tarvelon)

# TARVELON_APP_ID (top-level CMakeLists.txt) names the menu entry and the AppStream metainfo.

if(TARVELON_GAMES_LAYOUT)
    set(TARVELON_COMMAND_DIR games)
    set(TARVELON_PROGRAM_DIR lib/games/tarvelon)
    set(TARVELON_DATA_DIR "${CMAKE_INSTALL_DATAROOTDIR}/games/tarvelon")
else()
    set(TARVELON_COMMAND_DIR "${CMAKE_INSTALL_BINDIR}")
    set(TARVELON_PROGRAM_DIR "${CMAKE_INSTALL_LIBEXECDIR}/tarvelon")
    set(TARVELON_DATA_DIR "${CMAKE_INSTALL_DATAROOTDIR}/tarvelon")
endif()
# GNUInstallDirs would name the folder after the project, "Tarvelon"; Debian wants the package's.
set(TARVELON_DOC_DIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/tarvelon")
set(TARVELON_PICTURES 003.gif 032.gif 076.gif 034.gif)
set(TARVELON_ICON_SIZES 16 24 32 48 64 72 128 256)

# Every file is named, none globbed: a missing picture or icon fails the install instead of
# giving a game that reports an error at its first move.
list(TRANSFORM TARVELON_PICTURES PREPEND "${PROJECT_SOURCE_DIR}/res/" OUTPUT_VARIABLE tarvelon_picture_files)
if(NOT WIN32)
    # On Windows the pictures lie beside the program (Windows.cmake).
    install(FILES ${tarvelon_picture_files} DESTINATION "${TARVELON_DATA_DIR}/res" COMPONENT ${TARVELON_COMPONENT})
endif()

if(UNIX AND NOT APPLE)
    # The installed program finds Qt where the system keeps it: no run path into the build's or
    # the prefix's folders.
    set_target_properties(tarvelon PROPERTIES INSTALL_RPATH "")
    install(TARGETS tarvelon RUNTIME DESTINATION "${TARVELON_PROGRAM_DIR}" COMPONENT ${TARVELON_COMPONENT})

    foreach(size IN LISTS TARVELON_ICON_SIZES)
        install(FILES "${PROJECT_SOURCE_DIR}/app/icons/tarvelon-${size}.png"
            DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps"
            RENAME tarvelon.png
            COMPONENT ${TARVELON_COMPONENT}
        )
    endforeach()
    install(FILES "${PROJECT_SOURCE_DIR}/app/icons/tarvelon.svg"
        DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps" COMPONENT ${TARVELON_COMPONENT})
    # The metainfo's latest release is the project's version.
    configure_file("${CMAKE_CURRENT_LIST_DIR}/${TARVELON_APP_ID}.metainfo.xml.in"
        "${PROJECT_BINARY_DIR}/packaging/${TARVELON_APP_ID}.metainfo.xml" @ONLY)
    install(FILES "${PROJECT_BINARY_DIR}/packaging/${TARVELON_APP_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/metainfo" COMPONENT ${TARVELON_COMPONENT})
    install(FILES "${CMAKE_CURRENT_LIST_DIR}/copyright"
        DESTINATION "${TARVELON_DOC_DIR}" COMPONENT ${TARVELON_COMPONENT})

    # The launcher, the menu entry and the manual page name the program and the data folder by
    # full path, and the prefix is known only when installing (`cmake --install --prefix`, CPack),
    # so they are written then; the compressed files too, since gzip runs then.
    find_program(TARVELON_GZIP gzip REQUIRED)
    install(CODE "
        set(TARVELON_PACKAGING_DIR [[${CMAKE_CURRENT_LIST_DIR}]])
        set(TARVELON_WORK_DIR [[${PROJECT_BINARY_DIR}/packaging/generated]])
        set(TARVELON_GZIP [[${TARVELON_GZIP}]])
        set(TARVELON_APP_ID [[${TARVELON_APP_ID}]])
        set(TARVELON_VERSION [[${PROJECT_VERSION}]])
        set(TARVELON_COMMAND_DIR [[${TARVELON_COMMAND_DIR}]])
        set(TARVELON_PROGRAM_DIR [[${TARVELON_PROGRAM_DIR}]])
        set(TARVELON_DATA_DIR [[${TARVELON_DATA_DIR}]])
        set(TARVELON_DOC_DIR [[${TARVELON_DOC_DIR}]])
        set(TARVELON_APPLICATIONS_DIR [[${CMAKE_INSTALL_DATAROOTDIR}/applications]])
        set(TARVELON_MAN_DIR [[${CMAKE_INSTALL_MANDIR}]])
        include([[${CMAKE_CURRENT_LIST_DIR}/InstallGeneratedFiles.cmake]])
    " COMPONENT ${TARVELON_COMPONENT})
elseif(WIN32)
    include("${CMAKE_CURRENT_LIST_DIR}/Windows.cmake")
else()
    install(TARGETS tarvelon
        RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT ${TARVELON_COMPONENT}
        BUNDLE DESTINATION . COMPONENT ${TARVELON_COMPONENT}
    )
endif()

include("${CMAKE_CURRENT_LIST_DIR}/Package.cmake")

# The install tests need a freedesktop system: bash, Xvfb, openbox, desktop-file-utils, dpkg.
if(UNIX AND NOT APPLE)
    add_subdirectory("${PROJECT_SOURCE_DIR}/tests/install" "${PROJECT_BINARY_DIR}/tests/install")
endif()
