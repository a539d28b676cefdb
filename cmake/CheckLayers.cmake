# Fails when a lower layer includes what only a higher one may use.
#   core/   : no Qt, SQLite, threads, files or clocks; std::filesystem only for
#             pure path handling, never its calls that reach the disk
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

check_folder(core "#[ \t]*include[ \t]*[<\"](Q[A-Za-z]*|sqlite3\\.h|thread|mutex|shared_mutex|condition_variable|future|fstream|unistd\\.h|dirent\\.h|sys/[a-z]+\\.h|fcntl\\.h)[>\"]" "forbidden include")
check_folder(core "(std::)?filesystem::(exists|status|symlink_status|is_[a-z_]+|file_size|last_write_time|directory_iterator|recursive_directory_iterator|create_[a-z_]+|remove|remove_all|rename|copy[a-z_]*|canonical|weakly_canonical|absolute|current_path|temp_directory_path|space|read_symlink|permissions|resize_file|hard_link_count|equivalent)[ \t]*\\(" "file-system call")
check_folder(core "#[ \t]*include[ \t]*[<\"](probe|store|app)/" "include from a higher layer")
check_folder(core "(system_clock|steady_clock|high_resolution_clock)::now|[^a-z_]time\\(nullptr\\)|[^a-z_]getenv\\(" "clock or environment read")
check_folder(probe "#[ \t]*include[ \t]*[<\"](QtGui|QtWidgets|QtDBus|QtNetwork|QWidget|QApplication|QGuiApplication|QPainter|QDBus[A-Za-z]*|QNetwork[A-Za-z]*)" "Gui/Widgets include")
check_folder(store "#[ \t]*include[ \t]*[<\"](QtGui|QtWidgets|QtDBus|QtNetwork|QWidget|QApplication|QGuiApplication|QPainter|QDBus[A-Za-z]*|QNetwork[A-Za-z]*)" "Gui/Widgets include")
check_folder(probe "#[ \t]*include[ \t]*[<\"](store|app)/" "include from a higher layer")
check_folder(store "#[ \t]*include[ \t]*[<\"](app)/" "include from a higher layer")

if(failures)
  message(FATAL_ERROR "Layer rules broken:${failures}")
endif()
message(STATUS "Layer rules hold")
