# Runs at install time from Install.cmake's install(CODE): writes the menu entry for the prefix
# being installed to and installs it. Given TARVELON_DESKTOP_TEMPLATE, TARVELON_DESKTOP_WORK_DIR,
# TARVELON_BIN_DIR, TARVELON_DATA_DIR and TARVELON_APPLICATIONS_DIR (relative to the prefix or
# absolute, as GNUInstallDirs gives them).

foreach(dir_variable TARVELON_BIN_DIR TARVELON_DATA_DIR TARVELON_APPLICATIONS_DIR)
    if(NOT IS_ABSOLUTE "${${dir_variable}}")
        set(${dir_variable} "${CMAKE_INSTALL_PREFIX}/${${dir_variable}}")
    endif()
endforeach()

set(TARVELON_DESKTOP_PROGRAM "${TARVELON_BIN_DIR}/tarvelon")
set(TARVELON_DESKTOP_PATH "${TARVELON_DATA_DIR}")

# Exec= is a command line: a program path with a blank or a character the entry format reserves
# goes in double quotes, with ", `, $ and \ escaped inside them.
if(TARVELON_DESKTOP_PROGRAM MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`]")
    set(quoted "${TARVELON_DESKTOP_PROGRAM}")
    foreach(reserved "\\" "\"" "`" "$")
        string(REPLACE "${reserved}" "\\${reserved}" quoted "${quoted}")
    endforeach()
    # The entry's own string escapes then double each backslash once more.
    string(REPLACE "\\" "\\\\" quoted "${quoted}")
    set(TARVELON_DESKTOP_EXEC "\"${quoted}\"")
else()
    set(TARVELON_DESKTOP_EXEC "${TARVELON_DESKTOP_PROGRAM}")
endif()
foreach(value_variable TARVELON_DESKTOP_PROGRAM TARVELON_DESKTOP_PATH)
    string(REPLACE "\\" "\\\\" ${value_variable} "${${value_variable}}")
endforeach()
# A literal % in a command line is written %%, or it would read as a field code.
string(REPLACE "%" "%%" TARVELON_DESKTOP_EXEC "${TARVELON_DESKTOP_EXEC}")

# Written in a folder of its own per destination, so installs running side by side (the tests,
# CPack) do not overwrite each other's entry, and removed once installed.
string(MD5 destination_key "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(generated_dir "${TARVELON_DESKTOP_WORK_DIR}/${destination_key}")
configure_file("${TARVELON_DESKTOP_TEMPLATE}" "${generated_dir}/tarvelon.desktop" @ONLY)
file(INSTALL DESTINATION "${TARVELON_APPLICATIONS_DIR}" TYPE FILE FILES "${generated_dir}/tarvelon.desktop")
file(REMOVE_RECURSE "${generated_dir}")
