# Refuses an include that points up a layer. Run by the build before the
# libraries compile:  cmake -DSOURCE_DIR=<top> -P CheckLayers.cmake
#
# The layers, lowest first. A folder may include its own files and those of
# the folders below it; a logic file (outside ui/) never includes a ui/ file.
#   base      the string table, seams, settings values, paths
#   grid      colour schemes, grid layout and typing rules
#   store     the database connection, schema, jobs, employees, holiday table
#   hours     day records, hours calculation, holidays, the job form
#   exchange  archives, conversion, export, import, printout
#   app       start-up, main window, preferences
# The tests, benchmarks and tools sit above everything.
set(layers base grid store hours exchange app)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckLayers: SOURCE_DIR is not set")
endif()

set(problems "")
list(LENGTH layers count)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET layers ${i} layer)
  file(GLOB_RECURSE files "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp" "${SOURCE_DIR}/${layer}/*.def")
  foreach(file IN LISTS files)
    file(RELATIVE_PATH rel "${SOURCE_DIR}" "${file}")
    string(FIND "${rel}" "/ui/" ui_pos)
    if(rel STREQUAL "app/main.cpp")
      set(ui_pos 0) # the program's entry point stands on the widgets
    endif()
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" target "${line}")
      string(REGEX MATCH "^[a-z]+" top "${target}")
      list(FIND layers "${top}" j)
      if(j GREATER i)
        string(APPEND problems "  ${rel} includes ${target}: ${top}/ lies above ${layer}/\n")
      endif()
      if(j GREATER_EQUAL 0 AND ui_pos EQUAL -1 AND target MATCHES "/ui/")
        string(APPEND problems "  ${rel} includes ${target}: logic files never include widget files\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "Includes against the direction of the layers:\n${problems}")
endif()
