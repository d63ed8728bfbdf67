# The layers: each folder of the core, ui/widgets/ and ui/ is one static library that links only the
# layers below it (docs/ARCHITECTURE.md draws them). Every project header is included by its path from
# the source root ("model/RackModel.h"), so a layer's sources would find any folder's headers; for each
# header of a folder the layer does not link, its sources find first a header of the same path that
# stops the compile with #error. So an include across the layers fails the build, on every compiler.

# tarn_add_layer(TARGET LINKS LIBRARIES...): the library of the calling folder, which adds its sources
# (target_sources). LINKS are the layers and libraries its sources use; whoever links it gets them too.
function(tarn_add_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 layer "" "" "LINKS")
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  add_library(${target} STATIC)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${layer_LINKS} PRIVATE tarn_warnings)
  set_target_properties(${target} PROPERTIES TARN_LAYER_FOLDER ${folder})
  set_property(GLOBAL APPEND PROPERTY TARN_LAYERS ${target})
endfunction()

# The folders of the layers TARGET links, directly or through others, its own included.
function(tarn_layer_folders target out)
  get_target_property(folder ${target} TARN_LAYER_FOLDER)
  set(folders ${folder})
  get_target_property(links ${target} LINK_LIBRARIES)
  foreach(link IN LISTS links)
    if(TARGET ${link})
      get_target_property(linked_folder ${link} TARN_LAYER_FOLDER)
      if(linked_folder)
        tarn_layer_folders(${link} linked)
        list(APPEND folders ${linked})
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

# Writes the stopping headers of every layer made so far: those of each folder of a layer it does not
# link, and of the folders above all layers (app/, tools/, tests/, bench/, fuzz/). Called once, after
# every layer is made; a header added later makes the build configure again (CONFIGURE_DEPENDS).
function(tarn_guard_layers)
  get_property(layers GLOBAL PROPERTY TARN_LAYERS)
  set(tops app tools tests bench fuzz)
  foreach(layer IN LISTS layers)
    get_target_property(folder ${layer} TARN_LAYER_FOLDER)
    string(REGEX REPLACE "/.*" "" top ${folder})
    list(APPEND tops ${top})
  endforeach()
  list(REMOVE_DUPLICATES tops)

  set(headers)
  foreach(top IN LISTS tops)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${top}/*.h)
    list(APPEND headers ${found})
  endforeach()

  foreach(layer IN LISTS layers)
    get_target_property(folder ${layer} TARN_LAYER_FOLDER)
    tarn_layer_folders(${layer} seen)
    set(guards ${CMAKE_BINARY_DIR}/layer-guards/${layer})
    file(REMOVE_RECURSE ${guards})
    foreach(header IN LISTS headers)
      set(visible OFF)
      foreach(seen_folder IN LISTS seen)
        string(FIND ${header} "${seen_folder}/" at)
        if(at EQUAL 0)
          set(visible ON)
        endif()
      endforeach()
      if(NOT visible)
        file(WRITE ${guards}/${header}
          "#error \"${folder}/ may not include ${header}: ${layer} does not link its layer (docs/ARCHITECTURE.md)\"\n")
      endif()
    endforeach()
    target_include_directories(${layer} BEFORE PRIVATE ${guards})
  endforeach()
endfunction()
