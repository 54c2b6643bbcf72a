# SPDX-License-Identifier: GPL-3.0-or-later
# The changelog's latest entry, on its first line, names the project's version.
# Usage: cmake -DCHANGELOG=FILE -DVERSION=VERSION -P changelog_version.cmake
file(STRINGS "${CHANGELOG}" first_line LIMIT_COUNT 1)
if(NOT first_line MATCHES "^tarvelon \\(([^)]+)\\) ")
    message(FATAL_ERROR "the changelog's first line names no version: ${first_line}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    message(FATAL_ERROR "the changelog's latest entry is ${CMAKE_MATCH_1}, the project's version is ${VERSION}")
endif()
message(STATUS "the changelog's latest entry is the project's version, ${VERSION}")
