# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: `cpack -G DEB` in the build folder gives tarvelon_<version>_<arch>.deb.
# Its dependencies on Qt and the C++ runtime come from dpkg-shlibdeps (package dpkg-dev).

set(CPACK_PACKAGE_NAME tarvelon)
set(CPACK_PACKAGE_VENDOR "Tarvelon developers")
# The project as a group, at the project's own domain, as the changelog and copyright name it.
set(CPACK_PACKAGE_CONTACT "Tarvelon developers <developers@tarvelon.org>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tarvelon.org/")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "three in a row for two players at one computer")
# Lines of at most 80 columns, as Debian's tools want them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Тарвелон is a desktop game for two people at one computer:\n"
    "three in a row on a 3x3 board. The sides are yellow and red,\n"
    "every piece is an animated picture. All texts are Russian.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY tarvelon)
set(CPACK_STRIP_FILES ON)
# The install rules write the menu entry with the prefix they install to; with DESTDIR that is
# the package's /usr and not the staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt finds its X11 platform only in qt6-qpa-plugins, which libqt6gui6 merely recommends. The
# windows ask for "MS Sans Serif" and "Comic Sans MS"; these two fonts stand in for them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-dejavu-core, fonts-fantasque-sans")

set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git" "/build[^/]*/" "/out/")

include(CPack)
