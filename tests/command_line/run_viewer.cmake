cmake_minimum_required(VERSION 3.25)
# Runs the viewer as a shell would, without any display, and checks its exit
# status and what it wrote:
#   cmake -DPROGRAM=tarnlow -DARGUMENTS=a|b -DSTATUS=0
#         -DOUT_LINES=1 -DOUT_FIRST=regex -DERR_LINES=0 -DERR_FIRST=regex -P run_viewer.cmake
# A *_LINES or *_FIRST left out is not checked.

string(REPLACE "|" ";" arguments "${ARGUMENTS}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
          ${PROGRAM} ${arguments}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 60)

set(failures "")
if(NOT status STREQUAL STATUS)
  string(APPEND failures "exit status ${status}, expected ${STATUS}\n")
endif()
foreach(stream IN ITEMS OUT ERR)
  string(TOLOWER "${stream}" name)
  set(text "${${name}}")
  string(REGEX MATCHALL "\n" ends "${text}")
  list(LENGTH ends line_count)
  if(NOT text STREQUAL "" AND NOT text MATCHES "\n$")
    string(APPEND failures "std${name} does not end its last line\n")
  endif()
  if(DEFINED ${stream}_LINES AND NOT line_count EQUAL ${stream}_LINES)
    string(APPEND failures "std${name} has ${line_count} lines, expected ${${stream}_LINES}\n")
  endif()
  string(REGEX REPLACE "\n.*" "" first_line "${text}")
  if(DEFINED ${stream}_FIRST AND NOT first_line MATCHES "${${stream}_FIRST}")
    string(APPEND failures "std${name} begins \"${first_line}\", expected to match \"${${stream}_FIRST}\"\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "tarnlow ${arguments}:\n${failures}stdout:\n${out}stderr:\n${err}")
endif()
