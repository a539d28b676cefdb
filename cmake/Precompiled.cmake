# Precompiled headers: the standard library, Qt and GoogleTest headers that
# nearly every file includes are parsed once per target instead of once per
# file. Turn off to check that each file includes what it uses.
option(LUMETRY_PCH "Precompile the headers most files include" ON)

set(lumetry_pch_std
  <algorithm> <array> <cstdint> <functional> <map> <memory> <optional> <set> <string>
  <string_view> <vector>)
# The core layer touches no files; the others do.
set(lumetry_pch_files <filesystem>)
set(lumetry_pch_qt
  <QApplication> <QBoxLayout> <QObject> <QPainter> <QPainterPath> <QPointer> <QString> <QTimer> <QWidget>)
set(lumetry_pch_test <gtest/gtest.h>)

# Gives `target` its own precompiled headers, or those of `REUSE_FROM`, built
# with the same flags.
function(lumetry_precompile target)
  cmake_parse_arguments(P "" "REUSE_FROM" "" ${ARGN})
  if(NOT LUMETRY_PCH)
    return()
  endif()
  if(P_REUSE_FROM)
    target_precompile_headers(${target} REUSE_FROM ${P_REUSE_FROM})
  else()
    target_precompile_headers(${target} PRIVATE ${P_UNPARSED_ARGUMENTS})
  endif()
endfunction()
