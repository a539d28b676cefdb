# Fails when a lower layer includes what only a higher one may use.
#   core/   : no Qt, SQLite, threads, files or clocks; std::filesystem only for
#             pure path handling, never its calls that reach the disk
#   probe/, store/ : no Qt Gui, Widgets, DBus or Network
#   app/   : kit < live < monitor, history, space < shell < entry (below)
cmake_policy(SET CMP0057 NEW)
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

# app/: kit < live < the screens (monitor, history, space) < shell < entry.
# A folder includes its own headers and those of the folders below it; the
# three screens don't include each other.
set(app_rank_kit 0)
set(app_rank_live 1)
set(app_rank_monitor 2)
set(app_rank_history 2)
set(app_rank_space 2)
set(app_rank_shell 3)
set(app_rank_entry 4)

# Includes against that order that the tree still has today: the icon resolver
# reads desktop entries itself, the screens take their context, feed and
# state from the shell, and the Monitor fixture seeds history with the entry's
# generator. Each goes when its header moves below the includer; a new one
# fails. Not a place to add to.
set(app_known_cycles
  "app/kit/AppIconResolver.cpp -> app/live/AppEnvironment.h"
  "app/kit/AppIconResolver.cpp -> app/live/AppNames.h"
  "app/kit/AppIconResolver.cpp -> app/live/DesktopEntry.h"
  "app/monitor/MonitorFixture.cpp -> app/entry/SeedHistory.h"
  "app/monitor/MonitorScreen.cpp -> app/shell/ShellState.h"
  "app/monitor/InspectorPanel.cpp -> app/shell/ShellState.h"
  "app/monitor/MenuBarPanel.cpp -> app/shell/StatusPill.h"
  "app/monitor/MonitorSections.cpp -> app/shell/MainWindow.h"
  "app/monitor/MonitorSections.cpp -> app/shell/SectionContext.h"
  "app/history/HistorySections.cpp -> app/shell/HistoryFeed.h"
  "app/history/HistorySections.cpp -> app/shell/SectionContext.h"
  "app/history/HistoryScreenModels.cpp -> app/shell/HistoryFeed.h"
  "app/space/SpaceMapScreen.cpp -> app/shell/HistoryFeed.h"
  "app/space/SpaceMapScreen.h -> app/shell/SectionContext.h"
  "app/space/CleanerScreen.cpp -> app/shell/HistoryFeed.h"
  "app/space/CleanerScreen.cpp -> app/shell/SectionContext.h"
)

set(app_known_seen "")
file(GLOB_RECURSE app_files "${ROOT}/app/*.h" "${ROOT}/app/*.cpp")
foreach(f IN LISTS app_files)
  file(RELATIVE_PATH rel "${ROOT}" "${f}")
  if(NOT rel MATCHES "^app/([a-z]+)/")
    continue()
  endif()
  set(from "${CMAKE_MATCH_1}")
  if(NOT DEFINED app_rank_${from})
    set(failures "${failures}\n  ${rel}: app/${from} has no place in the app order")
    continue()
  endif()
  file(STRINGS "${f}" hits REGEX "#[ \t]*include[ \t]*[<\"]app/[a-z]+/")
  foreach(line IN LISTS hits)
    string(REGEX MATCH "app/([a-z]+)/[^\">]+" header "${line}")
    set(to "${CMAKE_MATCH_1}")
    if(to STREQUAL from)
      continue()
    endif()
    if(DEFINED app_rank_${to} AND app_rank_${to} LESS app_rank_${from})
      continue()
    endif()
    set(pair "${rel} -> ${header}")
    if(pair IN_LIST app_known_cycles)
      list(APPEND app_known_seen "${pair}")
      message(STATUS "Known include against the app order: ${pair}")
    else()
      set(failures "${failures}\n  ${pair}: include against the app order")
    endif()
  endforeach()
endforeach()
foreach(pair IN LISTS app_known_cycles)
  if(NOT pair IN_LIST app_known_seen)
    message(STATUS "Gone, drop it from app_known_cycles: ${pair}")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "Layer rules broken:${failures}")
endif()
message(STATUS "Layer rules hold")
