# The compiler warnings of every target of ours: each links tarn_warnings (PRIVATE, so that they do not
# spread to whoever links a library). TARN_WERROR makes them errors; scripts/test builds every
# configuration it runs with it. The framework's own sources are built without them.
option(TARN_WERROR "Treat compiler warnings as errors" OFF)

add_library(tarn_warnings INTERFACE)
target_compile_options(tarn_warnings INTERFACE -Wall -Wextra $<$<BOOL:${TARN_WERROR}>:-Werror>)
