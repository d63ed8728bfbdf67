# Cross-compiles for 64-bit Windows with Debian's MinGW-w64, in its posix-threads flavour (the one
# whose std::thread and std::mutex the framework and Boost.Asio rely on).
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/MinGW-w64-x86_64.cmake -DTARN_CORE_ONLY=ON
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TARN_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TARN_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARN_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TARN_MINGW_TRIPLET}-windres)

# Libraries and headers come from the MinGW tree only, never from the build machine's /usr.
set(CMAKE_FIND_ROOT_PATH /usr/${TARN_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The framework's CMake package is the build machine's (its modules are source, the same for every
# system).
file(GLOB TARN_HOST_JUCE_CONFIG /usr/lib/*/cmake/JUCE-*/JUCEConfig.cmake)
if(TARN_HOST_JUCE_CONFIG)
  list(GET TARN_HOST_JUCE_CONFIG 0 TARN_HOST_JUCE_CONFIG)
  get_filename_component(JUCE_DIR ${TARN_HOST_JUCE_CONFIG} DIRECTORY)
endif()

# Windows 7 and later; newer system functions are looked up at run time.
set(CMAKE_C_FLAGS_INIT -D_WIN32_WINNT=0x0601)
set(CMAKE_CXX_FLAGS_INIT -D_WIN32_WINNT=0x0601)

# Everything linked in (C and C++ runtimes, winpthreads, zlib): the programs need no MinGW DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Tests run the Windows programs under Wine when it is installed (Debian's wine64), through
# scripts/under-wine: headless, quiet, in a prefix of their own inside the build folder.
if(EXISTS /usr/lib/wine/wine64)
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix
      ${CMAKE_CURRENT_LIST_DIR}/../scripts/under-wine)
endif()
