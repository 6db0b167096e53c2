# Cross-building for Windows x64 with mingw-w64 (posix threads), against the static libraries
# that scripts/windows/deps.sh assembles into one prefix:
#
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
#         -DTARNWICK_WINDOWS_PREFIX=<the path deps.sh printed>
#
# The prefix may also come from the environment variable of the same name. Test programs run
# under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TARNWICK_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TARNWICK_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARNWICK_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TARNWICK_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${TARNWICK_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${TARNWICK_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")

# The toolchain file is read again for every try_compile project, which sees only the variables
# passed on below; the environment is the fallback.
if(NOT TARNWICK_WINDOWS_PREFIX AND DEFINED ENV{TARNWICK_WINDOWS_PREFIX})
  set(TARNWICK_WINDOWS_PREFIX "$ENV{TARNWICK_WINDOWS_PREFIX}")
endif()
if(NOT TARNWICK_WINDOWS_PREFIX)
  message(FATAL_ERROR "Set TARNWICK_WINDOWS_PREFIX to the prefix that scripts/windows/deps.sh printed")
endif()
set(TARNWICK_WINDOWS_PREFIX "${TARNWICK_WINDOWS_PREFIX}" CACHE PATH
    "Prefix of the cross-built Windows libraries")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TARNWICK_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH "${TARNWICK_WINDOWS_PREFIX}" /usr/${TARNWICK_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Every library in the prefix is static; zlib from the mingw sysroot also has an import library
# that would be found first.
set(ZLIB_USE_STATIC_LIBS ON)

# pkg-config sees only the prefix, never the build machine's own .pc files.
set(ENV{PKG_CONFIG_LIBDIR} "${TARNWICK_WINDOWS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# The C and C++ runtimes and winpthread go into the executable, so that it imports only DLLs
# that come with Windows.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

find_program(TARNWICK_WINE NAMES wine64 wine)
if(TARNWICK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env WINEDEBUG=-all ${TARNWICK_WINE})
endif()
