# The PNG and JPEG libraries for the framework's graphics module on Windows. Debian's framework package
# leaves out the copies it embeds, and Debian ships these libraries for MinGW only as source: the
# source packages that scripts/setup fetched (into TARN_CODECS_DIR, one folder per version) are unpacked
# with Debian's patches, and compiled once per build folder at configure time with this build's
# toolchain file, into ${CMAKE_BINARY_DIR}/codecs. Gives PNG::PNG and JPEG::JPEG.
set(TARN_CODECS_DIR "" CACHE PATH "Where scripts/setup keeps the codec source packages")
if(NOT TARN_CODECS_DIR)
  if(DEFINED ENV{TARN_CODECS_DIR})
    set(TARN_CODECS_DIR $ENV{TARN_CODECS_DIR})
  elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(TARN_CODECS_DIR $ENV{XDG_CACHE_HOME}/tarn/windows-codecs)
  else()
    set(TARN_CODECS_DIR $ENV{HOME}/.cache/tarn/windows-codecs)
  endif()
endif()

set(TARN_CODECS_PREFIX ${CMAKE_BINARY_DIR}/codecs)

# Unpacks and builds one source package (the newest version in the cache) unless the library it makes
# is there already. OPTIONS: the package's own CMake options; HEADERS: private headers of the source
# that Debian's -dev package installs besides the public ones.
function(tarn_build_codec package library)
  cmake_parse_arguments(PARSE_ARGV 2 codec "" "" "OPTIONS;HEADERS")
  if(EXISTS ${TARN_CODECS_PREFIX}/lib/${library})
    return()
  endif()
  file(GLOB descriptions ${TARN_CODECS_DIR}/${package}_*/*.dsc)
  if(NOT descriptions)
    message(FATAL_ERROR "No source of ${package} in ${TARN_CODECS_DIR}: run scripts/setup")
  endif()
  list(SORT descriptions COMPARE NATURAL ORDER DESCENDING)
  list(GET descriptions 0 description)

  set(source ${CMAKE_BINARY_DIR}/codecs-source/${package})
  set(build ${CMAKE_BINARY_DIR}/codecs-build/${package})
  file(REMOVE_RECURSE ${source} ${build})
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/codecs-source)
  message(STATUS "Building ${package} for Windows from ${description}")
  # dpkg-source puts the upstream tarball beside the unpacked folder.
  execute_process(COMMAND dpkg-source --no-check -x ${description} ${source}
                  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/codecs-source OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${source} -B ${build} -G ${CMAKE_GENERATOR}
                    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=Release
                    -DCMAKE_INSTALL_PREFIX=${TARN_CODECS_PREFIX} -DCMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER}
                    -DCMAKE_POLICY_DEFAULT_CMP0077=NEW ${codec_OPTIONS}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} -j2 --target install
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  foreach(header ${codec_HEADERS})
    file(COPY ${source}/${header} DESTINATION ${TARN_CODECS_PREFIX}/include)
  endforeach()
endfunction()

tarn_build_codec(libpng1.6 libpng16.a OPTIONS
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF)
# Without the SIMD code, which would need an assembler (nasm) besides the compiler. The framework reads
# the library's internal declarations too (JPEG_INTERNALS), as Debian's package allows.
tarn_build_codec(libjpeg-turbo libjpeg.a OPTIONS
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF HEADERS jpegint.h)

# jconfig.h leaves out its "boolean" where windows.h came first, as the global one of rpcndr.h is the
# same type. The framework includes the library inside a namespace of its own and names
# jpeglibNamespace::boolean, so the type is declared there in every case (a second typedef of the
# same type is allowed).
file(READ ${TARN_CODECS_PREFIX}/include/jconfig.h jpeg_config)
if(jpeg_config MATCHES "#ifndef __RPCNDR_H__")
  string(REPLACE "#ifndef __RPCNDR_H__" "#if 1 /* declared in every case for the framework */" jpeg_config "${jpeg_config}")
  file(WRITE ${TARN_CODECS_PREFIX}/include/jconfig.h "${jpeg_config}")
endif()

add_library(PNG::PNG STATIC IMPORTED)
set_target_properties(PNG::PNG PROPERTIES IMPORTED_LOCATION ${TARN_CODECS_PREFIX}/lib/libpng16.a
  INTERFACE_INCLUDE_DIRECTORIES ${TARN_CODECS_PREFIX}/include INTERFACE_LINK_LIBRARIES z)
add_library(JPEG::JPEG STATIC IMPORTED)
set_target_properties(JPEG::JPEG PROPERTIES IMPORTED_LOCATION ${TARN_CODECS_PREFIX}/lib/libjpeg.a
  INTERFACE_INCLUDE_DIRECTORIES ${TARN_CODECS_PREFIX}/include)
