# Fails when an app/ header declares a Qt class (Q_OBJECT or Q_GADGET) and the
# source of the same name doesn't include its moc code ("moc_<Header>.cpp").
# Without the include the build still works, but moc's code goes back into one
# separate file that reads every header of the layer again, which CI's unity
# build pays for on every run; a header-only Qt class does the same.
set(failures "")
file(GLOB_RECURSE headers "${ROOT}/app/*.h")
foreach(h IN LISTS headers)
  file(STRINGS "${h}" qt_class REGEX "^[ \t]*Q_(OBJECT|GADGET)[ \t]*$")
  if(NOT qt_class)
    continue()
  endif()
  file(RELATIVE_PATH rel "${ROOT}" "${h}")
  get_filename_component(name "${h}" NAME_WE)
  get_filename_component(dir "${h}" DIRECTORY)
  set(source "${dir}/${name}.cpp")
  if(NOT EXISTS "${source}")
    set(failures "${failures}\n  ${rel}: a Qt class with no ${name}.cpp to include moc_${name}.cpp")
    continue()
  endif()
  file(STRINGS "${source}" included REGEX "^#include \"moc_${name}\\.cpp\"$")
  if(NOT included)
    set(failures "${failures}\n  ${rel}: ${name}.cpp doesn't #include \"moc_${name}.cpp\"")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "Qt classes whose moc code isn't compiled with their source:${failures}")
endif()
