# Boost, GoogleTest and (for the window) the image codecs for the MinGW cross build, where Debian ships
# none of them for the target.
#   Boost.Asio is headers only: the build machine's boost/ folder is put on the include path alone,
#   since the rest of /usr/include belongs to Linux and would shadow MinGW's own headers.
#   GoogleTest is compiled from Debian's source package (googletest) with the cross compiler.
set(TARN_BOOST_HEADERS ${CMAKE_BINARY_DIR}/boost-headers)
file(MAKE_DIRECTORY ${TARN_BOOST_HEADERS})
file(CREATE_LINK /usr/include/boost ${TARN_BOOST_HEADERS}/boost SYMBOLIC)
add_library(Boost::headers INTERFACE IMPORTED)
set_target_properties(Boost::headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${TARN_BOOST_HEADERS}
  INTERFACE_LINK_LIBRARIES "ws2_32;mswsock")   # Winsock, and AcceptEx for Asio's acceptors

set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

if(NOT TARN_CORE_ONLY)
  include(${CMAKE_CURRENT_LIST_DIR}/MinGWCodecs.cmake)
endif()
