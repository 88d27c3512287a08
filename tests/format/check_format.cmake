cmake_minimum_required(VERSION 3.25)
# Fails when a C++ file of src/, tests/ or bench/ differs from the root .clang-format.
#   cmake -DCLANG_FORMAT=clang-format -DROOT=. -P check_format.cmake
# Hand-aligned tables are fenced in the files with // clang-format off/on.

set(files "")
foreach(folder IN ITEMS src tests bench)
  file(GLOB_RECURSE found "${ROOT}/${folder}/*.cpp" "${ROOT}/${folder}/*.h")
  list(APPEND files ${found})
endforeach()
list(SORT files)
execute_process(COMMAND "${CLANG_FORMAT}" --dry-run --Werror ${files}
                WORKING_DIRECTORY "${ROOT}" RESULT_VARIABLE result ERROR_VARIABLE report)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${report}\nFormat these files with: clang-format -i FILE")
endif()
list(LENGTH files count)
message(STATUS "${count} files follow .clang-format")
