# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the Windows test scripts: a Wine prefix for the tests in build-windows/wine, made
# once, in which programs find the Qt and MinGW DLLs of the build and the widget tests run on
# Qt's offscreen platform with Wine's own fonts (Tahoma, MS Sans Serif), as every Windows has
# such fonts. Wine hands no QT_* variable of ours to its programs, so these live in the prefix's
# registry, as a Windows user's environment does.
#   source tools/windows/wine-env.sh BUILD_DIR QT_PREFIX
#   wine_prefix_new DIR      a fresh prefix with nothing set, as a player's machine has
#   windows_path UNIX_PATH   the path as Wine's programs see it (Z:\...)
wine_build=$(cd "$1" && pwd)
wine_qt=$(cd "$2" && pwd)
export WINEDEBUG=-all
# No menu entries or file associations of the programs run get into the desktop's menus.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"

windows_path() { printf 'Z:%s' "${1//\//\\}"; }

wine_prefix_new() {
    WINEPREFIX=$1 wineboot -i >/dev/null 2>&1
    WINEPREFIX=$1 wineserver -w
}

export WINEPREFIX=$wine_build/wine
if [ ! -f "$WINEPREFIX/.tarvelon-tests" ]; then
    rm -rf "$WINEPREFIX"
    wine_prefix_new "$WINEPREFIX"
    wine reg add 'HKCU\Environment' /v QT_QPA_PLATFORM /d offscreen /f >/dev/null
    wine reg add 'HKCU\Environment' /v QT_PLUGIN_PATH /d "$(windows_path "$wine_qt/plugins")" /f >/dev/null
    wine reg add 'HKCU\Environment' /v QT_QPA_FONTDIR /d 'Z:\usr\share\wine\fonts' /f >/dev/null
    wineserver -w
    touch "$WINEPREFIX/.tarvelon-tests"
fi
mingw_runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
mingw_threads=$(dirname "$(realpath "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")")
WINEPATH="$(windows_path "$wine_qt/bin");$(windows_path "$mingw_runtime");$(windows_path "$mingw_threads")"
export WINEPATH
