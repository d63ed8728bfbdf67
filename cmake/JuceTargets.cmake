# Compiles the framework's modules once into two static libraries, so that the product, the tests
# and the tools link them instead of recompiling the module sources in every target.
#   tarn_juce_core: juce_core, juce_events, juce_data_structures (no window system)
#   tarn_juce_osc:  juce_osc on top of tarn_juce_core (windowless: the automation service)
#   tarn_juce_gui:  juce_graphics, juce_gui_basics on top of tarn_juce_core (built only for the targets
#                   that use it, so core-only builds need no image libraries)
find_package(JUCE 7.0.5 CONFIG REQUIRED)

set(TARN_JUCE_MODULES_DIR "${JUCE_MODULES_DIR}")
if(NOT TARN_JUCE_MODULES_DIR)
  get_target_property(TARN_JUCE_MODULES_DIR juce::juce_core INTERFACE_INCLUDE_DIRECTORIES)
endif()

add_library(tarn_juce_core STATIC
  ${TARN_JUCE_MODULES_DIR}/juce_core/juce_core.cpp
  ${TARN_JUCE_MODULES_DIR}/juce_events/juce_events.cpp
  ${TARN_JUCE_MODULES_DIR}/juce_data_structures/juce_data_structures.cpp)
target_include_directories(tarn_juce_core SYSTEM PUBLIC ${TARN_JUCE_MODULES_DIR})
target_compile_definitions(tarn_juce_core PUBLIC
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  JUCE_STANDALONE_APPLICATION=1
  JUCE_USE_CURL=0
  JUCE_WEB_BROWSER=0
  JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_MODULE_AVAILABLE_juce_core=1
  JUCE_MODULE_AVAILABLE_juce_events=1
  JUCE_MODULE_AVAILABLE_juce_data_structures=1
  $<IF:$<CONFIG:Debug>,DEBUG=1;_DEBUG=1,NDEBUG=1;_NDEBUG=1>)
# The system libraries juce_core names for the target system (with zlib, which Debian's modules leave out).
get_target_property(TARN_JUCE_CORE_SYSTEM_LIBRARIES juce::juce_core INTERFACE_LINK_LIBRARIES)
target_link_libraries(tarn_juce_core PUBLIC ${TARN_JUCE_CORE_SYSTEM_LIBRARIES})
target_compile_options(tarn_juce_core PUBLIC $<$<CXX_COMPILER_ID:GNU>:-Wno-dangling-pointer>)
set_target_properties(tarn_juce_core PROPERTIES POSITION_INDEPENDENT_CODE ON)

add_library(tarn_juce_osc STATIC ${TARN_JUCE_MODULES_DIR}/juce_osc/juce_osc.cpp)
target_link_libraries(tarn_juce_osc PUBLIC tarn_juce_core)
set_target_properties(tarn_juce_osc PROPERTIES POSITION_INDEPENDENT_CODE ON)

add_library(tarn_juce_gui STATIC EXCLUDE_FROM_ALL
  ${TARN_JUCE_MODULES_DIR}/juce_graphics/juce_graphics.cpp
  ${TARN_JUCE_MODULES_DIR}/juce_gui_basics/juce_gui_basics.cpp)
target_compile_definitions(tarn_juce_gui PUBLIC
  JUCE_MODULE_AVAILABLE_juce_graphics=1
  JUCE_MODULE_AVAILABLE_juce_gui_basics=1)
target_link_libraries(tarn_juce_gui PUBLIC tarn_juce_core)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  target_link_libraries(tarn_juce_gui PUBLIC
    juce::pkgconfig_juce_graphics_LINUX_DEPS juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
elseif(MINGW)
  # The image codecs come from cmake/MinGWCodecs.cmake; the system libraries are those the modules
  # name for MinGW, and those MSVC's linker would take from their #pragma comment lines.
  target_compile_definitions(tarn_juce_gui PUBLIC JUCE_INCLUDE_PNGLIB_CODE=0 JUCE_INCLUDE_JPEGLIB_CODE=0)
  target_link_libraries(tarn_juce_gui PUBLIC PNG::PNG JPEG::JPEG
    gdi32 user32 comdlg32 comctl32 imm32 ole32 oleaut32 shell32 shlwapi uuid version winmm dxgi dwmapi)
endif()
# juce_gui_basics outgrows the default object file format on Windows.
target_compile_options(tarn_juce_gui PRIVATE $<$<CXX_COMPILER_ID:MSVC>:/bigobj> $<$<BOOL:${MINGW}>:-Wa,-mbig-obj>)
