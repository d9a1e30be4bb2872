# Fails when a source file differs from the repository's .clang-format style.
# Run by CTest:  cmake -DSOURCE_DIR=<top> -DCLANG_FORMAT=<program> -P CheckFormat.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckFormat: SOURCE_DIR is not set")
endif()
if(NOT CLANG_FORMAT)
  message(FATAL_ERROR "CheckFormat: clang-format was not found (Debian package clang-format)")
endif()

set(folders base grid store hours exchange app tests bench tools)
set(files "")
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE found "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  list(APPEND files ${found})
endforeach()
list(SORT files)

execute_process(
  COMMAND "${CLANG_FORMAT}" --dry-run --Werror --style=file ${files}
  WORKING_DIRECTORY "${SOURCE_DIR}"
  RESULT_VARIABLE result
  ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Files differ from .clang-format (run clang-format -i on them):\n${output}")
endif()
