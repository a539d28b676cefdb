# Fails when a lower layer includes what only a higher one may use.
#   core/   : no Qt, SQLite, threads, files or clocks
#   probe/, store/ : no Qt Gui, Widgets, DBus or Network
set(failures "")

function(check_folder folder regex what)
  file(GLOB_RECURSE files "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  foreach(f IN LISTS files)
    file(STRINGS "${f}" hits REGEX "${regex}")
    if(hits)
      file(RELATIVE_PATH rel "${ROOT}" "${f}")
      list(GET hits 0 first)
      set(failures "${failures}\n  ${rel}: ${what}: ${first}" PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

check_folder(core "#[ \t]*include[ \t]*[<\"](Q[A-Za-z]*|sqlite3\\.h|thread|mutex|shared_mutex|condition_variable|future|fstream|filesystem|unistd\\.h|dirent\\.h|sys/[a-z]+\\.h|fcntl\\.h)[>\"]" "forbidden include")
check_folder(core "(system_clock|steady_clock|high_resolution_clock)::now|[^a-z_]time\\(nullptr\\)|[^a-z_]getenv\\(" "clock or environment read")
check_folder(probe "#[ \t]*include[ \t]*[<\"](QtGui|QtWidgets|QtDBus|QtNetwork|QWidget|QApplication|QGuiApplication|QPainter|QDBus[A-Za-z]*|QNetwork[A-Za-z]*)" "Gui/Widgets include")
check_folder(store "#[ \t]*include[ \t]*[<\"](QtGui|QtWidgets|QtDBus|QtNetwork|QWidget|QApplication|QGuiApplication|QPainter|QDBus[A-Za-z]*|QNetwork[A-Za-z]*)" "Gui/Widgets include")
check_folder(probe "#[ \t]*include[ \t]*[<\"](store|app)/" "include from a higher layer")
check_folder(store "#[ \t]*include[ \t]*[<\"](app)/" "include from a higher layer")

if(failures)
  message(FATAL_ERROR "Layer rules broken:${failures}")
endif()
message(STATUS "Layer rules hold")
