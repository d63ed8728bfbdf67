# The compiler warnings of every target of ours: each links tarn_warnings (PRIVATE, so that they do not
# spread to whoever links a library). TARN_WERROR makes them errors; scripts/test builds every
# configuration it runs with it. The framework's own sources are built without them.
option(TARN_WERROR "Treat compiler warnings as errors" OFF)

add_library(tarn_warnings INTERFACE)
if(MSVC)
  target_compile_options(tarn_warnings INTERFACE /W4 $<$<BOOL:${TARN_WERROR}>:/WX>)
else()
  target_compile_options(tarn_warnings INTERFACE -Wall -Wextra $<$<BOOL:${TARN_WERROR}>:-Werror>)
endif()

# Under ThreadSanitizer GCC warns that the sanitizer does not model the fences Boost.Asio puts around
# its completions. It does see the scheduler's and the reactor's locks, which order the same accesses.
if(TARN_SANITIZE MATCHES "thread")
  target_compile_options(tarn_warnings INTERFACE $<$<CXX_COMPILER_ID:GNU>:-Wno-tsan>)
endif()
