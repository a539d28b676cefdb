# Qt's moc reads every header that a header includes, the standard library's
# too, though only Qt's headers and ours declare what it looks for. It is run
# through a wrapper that leaves the compiler's own include folders out of its
# search: the same output in a third of the time.
get_target_property(lumetry_real_moc Qt6::moc LOCATION)
set(moc_skipped ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
list(TRANSFORM moc_skipped REPLACE "(.+)" "\"-I\\1\"")
list(JOIN moc_skipped "|" moc_skipped)
if(NOT moc_skipped)
  set(moc_skipped "\"\"")
endif()
set(lumetry_moc "${CMAKE_BINARY_DIR}/moc-without-system-headers")
file(CONFIGURE OUTPUT "${lumetry_moc}" @ONLY CONTENT [=[#!/bin/sh
for arg do
  shift
  case $arg in
    @moc_skipped@) ;;
    *) set -- "$@" "$arg" ;;
  esac
done
exec "@lumetry_real_moc@" "$@"
]=])
file(CHMOD "${lumetry_moc}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
     WORLD_READ WORLD_EXECUTE)

# Runs moc for `target`'s Qt classes. Every source includes its own moc file,
# so the file that gathers the rest is empty: it compiles without the
# precompiled headers, whose loading alone takes seconds.
# moc reads sources and headers only, nothing that the libraries a target links
# generate: without AUTOGEN_ORIGIN_DEPENDS OFF a target's moc waits until those
# libraries are built, so the app layer's compile waited behind the core's and
# each Qt test program's behind the app layer's.
function(lumetry_automoc target)
  set_target_properties(${target} PROPERTIES AUTOMOC ON AUTOMOC_EXECUTABLE "${lumetry_moc}" AUTOGEN_ORIGIN_DEPENDS OFF)
  set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp"
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()
