# The layers check on a tree of three libraries: it passes while every include points down,
# and fails, naming the file and the library, once a low library includes a high one.
cmake_minimum_required(VERSION 3.22)
if(NOT CHECKER OR NOT WORK)
  message(FATAL_ERROR "usage: cmake -DCHECKER=check_layers.cmake -DWORK=dir -P layers_selftest.cmake")
endif()
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/layers.cmake [[
set(TF_LAYERS "low;mid;top")
set(TF_LAYER_low_TARGET "tf_low")
set(TF_LAYER_low_FOLDER "g/low")
set(TF_LAYER_low_HEADERS "low")
set(TF_LAYER_low_SOURCES "low")
set(TF_LAYER_mid_TARGET "tf_mid")
set(TF_LAYER_mid_FOLDER "g/mid")
set(TF_LAYER_mid_HEADERS "mid")
set(TF_LAYER_mid_SOURCES "mid;low")
set(TF_LAYER_top_TARGET "tf_top")
set(TF_LAYER_top_FOLDER "g/top")
set(TF_LAYER_top_HEADERS "top;mid")
set(TF_LAYER_top_SOURCES "top;mid")
]])
file(WRITE ${WORK}/g/low/a.h "#pragma once\n#include <vector>\n")
file(WRITE ${WORK}/g/mid/b.h "#pragma once\n#include \"g/mid/c.h\"\n")
file(WRITE ${WORK}/g/mid/c.h "#pragma once\n")
file(WRITE ${WORK}/g/mid/b.cpp "#include \"g/mid/b.h\"\n#include \"g/low/a.h\"\n")
file(WRITE ${WORK}/g/top/d.h "#pragma once\n#include \"g/mid/b.h\"\n")

function(run_check expect_ok label)
  execute_process(COMMAND ${CMAKE_COMMAND} -DTABLE=${WORK}/layers.cmake -DROOT=${WORK} -P ${CHECKER}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect_ok AND NOT rc EQUAL 0)
    message(FATAL_ERROR "${label}: the check failed on a clean tree:\n${out}${err}")
  elseif(NOT expect_ok AND rc EQUAL 0)
    message(FATAL_ERROR "${label}: the check passed a tree it should refuse:\n${out}${err}")
  endif()
  set(last "${out}${err}" PARENT_SCOPE)
endfunction()

run_check(TRUE "clean tree")

# A header including a private dependency: the users of mid would get low without asking.
file(WRITE ${WORK}/g/mid/b.h "#pragma once\n#include \"g/low/a.h\"\n")
run_check(FALSE "header with a private dependency")
file(WRITE ${WORK}/g/mid/b.h "#pragma once\n#include \"g/mid/c.h\"\n")

# The upward include: low reaching into top.
file(WRITE ${WORK}/g/low/a.cpp "#include \"g/low/a.h\"\n  #  include \"g/top/d.h\"\n")
run_check(FALSE "upward include")
if(NOT last MATCHES "g/low/a.cpp includes g/top/d.h, but tf_low does not declare 'top'")
  message(FATAL_ERROR "the refusal does not name the file and the layer:\n${last}")
endif()
# Not passed on: top's sources may not include low just because mid does privately.
file(REMOVE ${WORK}/g/low/a.cpp)
file(WRITE ${WORK}/g/top/e.cpp "#include \"g/low/a.h\"\n")
run_check(FALSE "private dependency passed on")
message(STATUS "the layers check refuses what it should")
