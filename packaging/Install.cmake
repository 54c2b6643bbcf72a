# Installation and the Debian package: `cmake --install build [--prefix DIR]`, `cpack -G DEB`.
#
# The game reads res/ relative to its current directory and never changes it, so the pictures go
# into the game's data folder and the menu entry starts the program there (its Path=).

include(GNUInstallDirs)

# The tests install this component alone (`--component tarvelon`), so that their installs write
# install_manifest_tarvelon.txt and leave a player's install_manifest.txt for uninstalling.
set(TARVELON_COMPONENT tarvelon)

set(TARVELON_DATA_DIR "${CMAKE_INSTALL_DATADIR}/tarvelon")
set(TARVELON_PICTURES 003.gif 032.gif 076.gif 034.gif)
set(TARVELON_ICON_SIZES 16 24 32 48 72 128)

install(TARGETS tarvelon
    RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT ${TARVELON_COMPONENT}
    BUNDLE DESTINATION . COMPONENT ${TARVELON_COMPONENT}
)

# Every file is named, none globbed: a missing picture or icon fails the install instead of
# giving a game that reports an error at its first move.
list(TRANSFORM TARVELON_PICTURES PREPEND "${PROJECT_SOURCE_DIR}/res/" OUTPUT_VARIABLE tarvelon_picture_files)
install(FILES ${tarvelon_picture_files} DESTINATION "${TARVELON_DATA_DIR}/res" COMPONENT ${TARVELON_COMPONENT})

if(UNIX AND NOT APPLE)
    foreach(size IN LISTS TARVELON_ICON_SIZES)
        install(FILES "${PROJECT_SOURCE_DIR}/app/icons/tarvelon-${size}.png"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
            RENAME tarvelon.png
            COMPONENT ${TARVELON_COMPONENT}
        )
    endforeach()

    # The menu entry names the program and the data folder by full path, and the prefix is known
    # only when installing (`cmake --install --prefix`, CPack), so the entry is written then.
    install(CODE "
        set(TARVELON_DESKTOP_TEMPLATE [[${CMAKE_CURRENT_LIST_DIR}/tarvelon.desktop.in]])
        set(TARVELON_DESKTOP_WORK_DIR [[${PROJECT_BINARY_DIR}/packaging/desktop]])
        set(TARVELON_BIN_DIR [[${CMAKE_INSTALL_BINDIR}]])
        set(TARVELON_DATA_DIR [[${TARVELON_DATA_DIR}]])
        set(TARVELON_APPLICATIONS_DIR [[${CMAKE_INSTALL_DATADIR}/applications]])
        include([[${CMAKE_CURRENT_LIST_DIR}/InstallDesktopEntry.cmake]])
    " COMPONENT ${TARVELON_COMPONENT})
endif()

include("${CMAKE_CURRENT_LIST_DIR}/Package.cmake")

# The install tests need a freedesktop system: bash, Xvfb, openbox, desktop-file-utils, dpkg.
if(UNIX AND NOT APPLE)
    add_subdirectory("${PROJECT_SOURCE_DIR}/tests/install" "${PROJECT_BINARY_DIR}/tests/install")
endif()
