# Each layer is one library whose sources are every .cpp below its folder.
# New files need no edit here; CONFIGURE_DEPENDS picks them up on the next build.
# UNITY_SKIP names files (path regexes) that compile on their own in a unity
# build, because their file-local helpers share a name with another file's.
function(lumetry_layer target dir)
  cmake_parse_arguments(L "" "" "EXCLUDE;UNITY_SKIP" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
  foreach(pattern IN LISTS L_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    if(LUMETRY_UNITY)
      lumetry_unity(${target} ${sources} SKIP ${L_UNITY_SKIP})
    endif()
  else()
    # A layer with no code yet is still a target others can link.
    add_library(${target} INTERFACE)
  endif()
endfunction()

# Links a layer target whether it is a real or an interface library.
function(lumetry_link target)
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(${target} INTERFACE ${ARGN})
  else()
    target_link_libraries(${target} PUBLIC ${ARGN})
  endif()
endfunction()

function(lumetry_include target)
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
  else()
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  endif()
endfunction()

# Compiles `target`'s sources as one file, but for those matching a SKIP regex.
function(lumetry_unity target)
  cmake_parse_arguments(U "" "" "SKIP" ${ARGN})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  # GCC's warning of a type that uses a file-local one is for headers, which
  # every file but the first one of a unity file looks like to it.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  foreach(pattern IN LISTS U_SKIP)
    set(alone ${U_UNPARSED_ARGUMENTS})
    list(FILTER alone INCLUDE REGEX "${pattern}")
    if(alone)
      set_source_files_properties(${alone} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()
