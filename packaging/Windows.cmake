# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows folder a player unpacks or installs: the program with the Qt and MinGW runtime
# DLLs it loads, the plugins Qt looks for beside it, res/ with the four pictures, the licence and
# a read-me. `cmake --build . --target windows_packages` stages it as tarvelon-<version>/ and
# makes the zip of that one folder and the NSIS installer:
#   tarvelon-<version>-windows-x86_64.zip, tarvelon-<version>-setup.exe
# Qt finds its plugins in platforms/, styles/ and imageformats/ under the program's folder, so
# no qt.conf and no search path are needed.

# Every file by its folder, so that the uninstaller removes exactly what was installed.
set(tarvelon_windows_files tarvelon.exe LICENSE.txt README.txt)
install(TARGETS tarvelon RUNTIME DESTINATION . COMPONENT ${TARVELON_COMPONENT})
install(FILES ${tarvelon_picture_files} DESTINATION res COMPONENT ${TARVELON_COMPONENT})
# What the packages are made from besides the program, so that they are made again only when
# one of these changes.
set(tarvelon_windows_inputs ${tarvelon_picture_files} "${PROJECT_SOURCE_DIR}/LICENSE"
    "${PROJECT_BINARY_DIR}/packaging/README.txt")
foreach(picture IN LISTS TARVELON_PICTURES)
    list(APPEND tarvelon_windows_files "res\\${picture}")
endforeach()
install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION . RENAME LICENSE.txt COMPONENT ${TARVELON_COMPONENT})
configure_file("${CMAKE_CURRENT_LIST_DIR}/windows/README.txt.in" "${PROJECT_BINARY_DIR}/packaging/README.txt"
    @ONLY NEWLINE_STYLE WIN32)
install(FILES "${PROJECT_BINARY_DIR}/packaging/README.txt" DESTINATION . COMPONENT ${TARVELON_COMPONENT})

# Qt: the three libraries the game links, the Windows platform, the Windows styles (the Vista
# style draws with the system's visual styles) and the ICO reader for the window icons.
foreach(library Core Gui Widgets)
    install(FILES $<TARGET_FILE:Qt6::${library}> DESTINATION . COMPONENT ${TARVELON_COMPONENT})
    list(APPEND tarvelon_windows_inputs $<TARGET_FILE:Qt6::${library}>)
    list(APPEND tarvelon_windows_files "$<TARGET_FILE_NAME:Qt6::${library}>")
endforeach()
foreach(plugin platforms:QWindowsIntegrationPlugin styles:QWindowsVistaStylePlugin imageformats:QICOPlugin)
    string(REPLACE ":" ";" plugin "${plugin}")
    list(GET plugin 0 folder)
    list(GET plugin 1 target)
    install(FILES $<TARGET_FILE:Qt6::${target}> DESTINATION ${folder} COMPONENT ${TARVELON_COMPONENT})
    list(APPEND tarvelon_windows_inputs $<TARGET_FILE:Qt6::${target}>)
    list(APPEND tarvelon_windows_files "${folder}\\$<TARGET_FILE_NAME:Qt6::${target}>")
endforeach()

# The compiler's runtime DLLs, wherever this compiler keeps them; the stack protector's library
# comes with the hardening.
set(tarvelon_runtime_dlls libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
if(TARVELON_HARDENING)
    list(APPEND tarvelon_runtime_dlls libssp-0.dll)
endif()
foreach(dll IN LISTS tarvelon_runtime_dlls)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
        OUTPUT_VARIABLE dll_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${dll_path}" OR NOT EXISTS "${dll_path}")
        message(FATAL_ERROR "The compiler does not know where ${dll} is")
    endif()
    file(REAL_PATH "${dll_path}" dll_path)
    install(FILES "${dll_path}" DESTINATION . COMPONENT ${TARVELON_COMPONENT})
    list(APPEND tarvelon_windows_inputs "${dll_path}")
    list(APPEND tarvelon_windows_files ${dll})
endforeach()

set(TARVELON_NSIS_DELETE_FILES "")
foreach(file IN LISTS tarvelon_windows_files)
    string(APPEND TARVELON_NSIS_DELETE_FILES "    Delete \"$INSTDIR\\${file}\"\n")
endforeach()
foreach(folder res platforms styles imageformats)
    string(APPEND TARVELON_NSIS_DELETE_FILES "    RMDir \"$INSTDIR\\${folder}\"\n")
endforeach()

set(TARVELON_WINDOWS_FOLDER "tarvelon-${PROJECT_VERSION}")
set(TARVELON_WINDOWS_ZIP "tarvelon-${PROJECT_VERSION}-windows-x86_64.zip")
set(TARVELON_WINDOWS_SETUP "tarvelon-${PROJECT_VERSION}-setup.exe")
set(tarvelon_stage "${PROJECT_BINARY_DIR}/packaging/stage")
# The Qt files' names are known once the build is generated.
configure_file("${CMAKE_CURRENT_LIST_DIR}/windows/tarvelon.nsi.in" "${PROJECT_BINARY_DIR}/packaging/tarvelon.nsi.in" @ONLY)
file(GENERATE OUTPUT "${PROJECT_BINARY_DIR}/packaging/tarvelon.nsi" INPUT "${PROJECT_BINARY_DIR}/packaging/tarvelon.nsi.in")
find_program(TARVELON_MAKENSIS makensis)
if(TARVELON_MAKENSIS)
    set(tarvelon_make_setup COMMAND "${TARVELON_MAKENSIS}" -V2 -INPUTCHARSET UTF8 "${PROJECT_BINARY_DIR}/packaging/tarvelon.nsi")
else()
    set(tarvelon_make_setup COMMAND ${CMAKE_COMMAND} -E echo "No makensis: the installer is not made")
endif()
add_custom_command(OUTPUT "${PROJECT_BINARY_DIR}/${TARVELON_WINDOWS_ZIP}" "${PROJECT_BINARY_DIR}/${TARVELON_WINDOWS_SETUP}"
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${tarvelon_stage}"
    COMMAND ${CMAKE_COMMAND} --install "${PROJECT_BINARY_DIR}" --component ${TARVELON_COMPONENT}
            --prefix "${tarvelon_stage}/${TARVELON_WINDOWS_FOLDER}"
    # The install's manifest lies beside the staged folder, not in it.
    COMMAND ${CMAKE_COMMAND} -E rm -f "${PROJECT_BINARY_DIR}/${TARVELON_WINDOWS_ZIP}"
    COMMAND ${CMAKE_COMMAND} -E chdir "${tarvelon_stage}"
            ${CMAKE_COMMAND} -E tar cf "${PROJECT_BINARY_DIR}/${TARVELON_WINDOWS_ZIP}" --format=zip
            "${TARVELON_WINDOWS_FOLDER}"
    ${tarvelon_make_setup}
    DEPENDS tarvelon ${tarvelon_windows_inputs} "${PROJECT_BINARY_DIR}/packaging/tarvelon.nsi"
    WORKING_DIRECTORY "${PROJECT_BINARY_DIR}"
    COMMENT "The Windows zip and installer"
    VERBATIM)
add_custom_target(windows_packages
    DEPENDS "${PROJECT_BINARY_DIR}/${TARVELON_WINDOWS_ZIP}" "${PROJECT_BINARY_DIR}/${TARVELON_WINDOWS_SETUP}")
