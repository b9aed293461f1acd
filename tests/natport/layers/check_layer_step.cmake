# cmake -DSCRIPT=<NatportLayers.cmake> -DWORK=<folder> -P check_layer_step.cmake
# Runs the build's layer step over small trees, one include line each, and
# checks that every spelling of an include against the arrows is refused and
# that allowed ones pass.
cmake_minimum_required(VERSION 3.22)

# form | refused?
set(cases
  "#include \"dav/DavUrl.h\"|1"
  "#include <dav/DavUrl.h>|1"
  "#  include <dav/DavUrl.h>|1"
  "  # include\"dav/DavUrl.h\"|1"
  "#include<dav/DavUrl.h>|1"
  "#include \"../dav/DavUrl.h\"|1"
  "#include \"../formats/../dav/DavUrl.h\"|1"
  "#include \"../text/InputText.h\"|0"
  "#include \"text/InputText.h\"|0"
  "#include <text/InputText.h>|0"
  "#include <QString>|0")

set(faults "")
set(n 0)
foreach(case ${cases})
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 line)
  list(GET parts 1 refused)
  math(EXPR n "${n} + 1")
  set(root ${WORK}/tree${n})
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/dav/DavUrl.h "#pragma once\n")
  file(WRITE ${root}/text/InputText.h "#pragma once\n")
  file(WRITE ${root}/formats/Csv.cpp "${line}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -DSTAMP=${root}/stamp -P ${SCRIPT}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(refused AND (status EQUAL 0 OR NOT err MATCHES "formats/ must not use dav/"))
    list(APPEND faults "not refused: ${line}")
  elseif(NOT refused AND NOT status EQUAL 0)
    list(APPEND faults "refused: ${line}: ${err}")
  endif()
endforeach()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "the layer step:\n  ${text}")
endif()
