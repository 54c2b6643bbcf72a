# SPDX-License-Identifier: GPL-3.0-or-later
# Runs at install time from Install.cmake's install(CODE): writes the launcher, the menu entry,
# the manual page and the changelog for the prefix being installed to, and installs them. Given
# TARVELON_PACKAGING_DIR, TARVELON_WORK_DIR, TARVELON_GZIP, TARVELON_APP_ID, TARVELON_VERSION
# (the project's, which the manual page names) and the folders
# TARVELON_COMMAND_DIR, _PROGRAM_DIR, _DATA_DIR, _DOC_DIR, _APPLICATIONS_DIR and _MAN_DIR
# (relative to the prefix or absolute, as GNUInstallDirs gives them).

foreach(dir_variable TARVELON_COMMAND_DIR TARVELON_PROGRAM_DIR TARVELON_DATA_DIR TARVELON_DOC_DIR
                     TARVELON_APPLICATIONS_DIR TARVELON_MAN_DIR)
    if(NOT IS_ABSOLUTE "${${dir_variable}}")
        set(${dir_variable} "${CMAKE_INSTALL_PREFIX}/${${dir_variable}}")
    endif()
endforeach()
set(command "${TARVELON_COMMAND_DIR}/tarvelon")
set(program "${TARVELON_PROGRAM_DIR}/tarvelon")

# Written in a folder of their own per destination, so installs running side by side (the tests,
# CPack) do not overwrite each other's files, and removed once installed.
string(MD5 destination_key "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(generated_dir "${TARVELON_WORK_DIR}/${destination_key}")
file(MAKE_DIRECTORY "${generated_dir}")

# The launcher: a POSIX shell script; each path is one word in single quotes, a quote inside it
# closed, escaped and reopened.
function(shell_quote value out)
    string(REPLACE "'" "'\\''" value "${value}")
    set(${out} "'${value}'" PARENT_SCOPE)
endfunction()
shell_quote("${TARVELON_DATA_DIR}" TARVELON_LAUNCHER_DATA_DIR)
shell_quote("${program}" TARVELON_LAUNCHER_PROGRAM)
configure_file("${TARVELON_PACKAGING_DIR}/tarvelon.sh.in" "${generated_dir}/tarvelon" @ONLY)
file(INSTALL DESTINATION "${TARVELON_COMMAND_DIR}" TYPE PROGRAM FILES "${generated_dir}/tarvelon")

# The menu entry starts the launcher in the data folder. Exec= is a command line: a path with a
# blank or a character the entry format reserves goes in double quotes, with ", `, $ and \
# escaped inside them.
set(TARVELON_DESKTOP_PROGRAM "${command}")
set(TARVELON_DESKTOP_PATH "${TARVELON_DATA_DIR}")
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
configure_file("${TARVELON_PACKAGING_DIR}/${TARVELON_APP_ID}.desktop.in"
    "${generated_dir}/${TARVELON_APP_ID}.desktop" @ONLY)
file(INSTALL DESTINATION "${TARVELON_APPLICATIONS_DIR}" TYPE FILE FILES "${generated_dir}/${TARVELON_APP_ID}.desktop")

# The manual page names the data folder; roff reads a backslash as an escape and a hyphen as a
# hyphen rather than the minus a path has.
set(TARVELON_MAN_DATA_DIR "${TARVELON_DATA_DIR}")
string(REPLACE "\\" "\\e" TARVELON_MAN_DATA_DIR "${TARVELON_MAN_DATA_DIR}")
string(REPLACE "-" "\\-" TARVELON_MAN_DATA_DIR "${TARVELON_MAN_DATA_DIR}")
configure_file("${TARVELON_PACKAGING_DIR}/tarvelon.6.in" "${generated_dir}/tarvelon.6" @ONLY)

# Compressed as Debian's tools do (-n: no name or time stamp inside, so every build is the same).
function(gzip_file input output)
    execute_process(COMMAND "${TARVELON_GZIP}" -9nc "${input}" OUTPUT_FILE "${output}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "gzip failed on ${input}: ${status}")
    endif()
endfunction()
gzip_file("${generated_dir}/tarvelon.6" "${generated_dir}/tarvelon.6.gz")
file(INSTALL DESTINATION "${TARVELON_MAN_DIR}/man6" TYPE FILE FILES "${generated_dir}/tarvelon.6.gz")
gzip_file("${TARVELON_PACKAGING_DIR}/changelog" "${generated_dir}/changelog.gz")
file(INSTALL DESTINATION "${TARVELON_DOC_DIR}" TYPE FILE FILES "${generated_dir}/changelog.gz")

file(REMOVE_RECURSE "${generated_dir}")
