# SPDX-License-Identifier: GPL-3.0-or-later
# Hardening as Debian builds its packages (dpkg-buildflags' "hardening=+all" on amd64): a stack
# protector on functions with arrays or addresses taken, the checked variants of the C library's
# string and memory functions, read-only relocations resolved at start-up, and a program loaded
# at a random address; and, as Debian's later releases add, stack clash protection where the
# compiler has it. On Windows (MinGW-w64) the stack protector and the checked functions, and the
# PE file's own flags: ASLR with high entropy and DEP; stack clash protection is left out there,
# since GCC's Windows back end cannot emit it (an internal compiler error at every stack probe).
# Set for every target of the project; TARVELON_HARDENING=OFF leaves it out.

option(TARVELON_HARDENING "Build with stack protector, _FORTIFY_SOURCE, RELRO, BIND_NOW and PIE" ON)

if(TARVELON_HARDENING AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT MSVC)
    add_compile_options(-fstack-protector-strong)
    include(CheckCXXCompilerFlag)
    if(NOT WIN32)
        check_cxx_compiler_flag(-fstack-clash-protection TARVELON_HAS_STACK_CLASH_PROTECTION)
    endif()
    if(TARVELON_HAS_STACK_CLASH_PROTECTION)
        add_compile_options(-fstack-clash-protection)
    endif()

    # The checked functions need the optimiser: without it glibc warns, and our warnings are
    # errors. A packager's own -D_FORTIFY_SOURCE (dpkg-buildflags sets one) is left as it is,
    # since defining it twice is a warning as well.
    if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
        add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>")
    endif()

    # Position-independent executables; Qt's own targets already ask for -fPIC.
    include(CheckPIESupported)
    check_pie_supported(LANGUAGES CXX)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)

    # RELRO and BIND_NOW are ELF linker options; macOS's linker has neither.
    if(UNIX AND NOT APPLE)
        add_link_options(LINKER:-z,relro LINKER:-z,now)
    elseif(MINGW)
        # Relocatable at a random 64-bit address, data never executable. Recent binutils set
        # these by default; said here so that the built file does not depend on it.
        add_link_options(LINKER:--dynamicbase LINKER:--high-entropy-va LINKER:--nxcompat)
        # MinGW's stack protector lives in a library of its own (libssp-0.dll), which the
        # compiler driver links only when told the option at link time too.
        add_link_options(-fstack-protector-strong)
    endif()
endif()
