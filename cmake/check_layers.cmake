cmake_minimum_required(VERSION 3.22)

# Fails when a file includes a header of a layer its own library does not declare.
#
#   cmake -DTABLE=<build>/layers.cmake -DROOT=<source dir> -P cmake/check_layers.cmake
#
# A header may include what its library's headers pass on (DEPENDS, and theirs); a source
# file may also include the library's PRIVATE_DEPENDS. Files outside every layer's folder
# (the program's main, tools, tests) are not checked.

if(NOT TABLE OR NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DTABLE=layers.cmake -DROOT=dir -P check_layers.cmake")
endif()
include(${TABLE})

# Longest folders first, so game/core/ wins over a shorter folder that contains it.
set(owners "")
foreach(name IN LISTS TF_LAYERS)
  string(LENGTH "${TF_LAYER_${name}_FOLDER}" len)
  math(EXPR key "10000 - ${len}")
  list(APPEND owners "${key}|${name}")
endforeach()
list(SORT owners)

function(owner_of path out)
  foreach(entry IN LISTS owners)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 1 name)
    set(folder "${TF_LAYER_${name}_FOLDER}/")
    string(FIND "${path}" "${folder}" at)
    if(at EQUAL 0)
      set(${out} ${name} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

set(problems "")
set(checked 0)
foreach(name IN LISTS TF_LAYERS)
  set(folder "${TF_LAYER_${name}_FOLDER}")
  file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  foreach(file IN LISTS files)
    # A file in a deeper layer's folder is that layer's.
    owner_of("${file}" own)
    if(NOT own STREQUAL name)
      continue()
    endif()
    math(EXPR checked "${checked} + 1")
    if(file MATCHES "\\.h$")
      set(allowed ${TF_LAYER_${name}_HEADERS})
      set(what "its headers")
    else()
      set(allowed ${TF_LAYER_${name}_SOURCES})
      set(what "it")
    endif()
    file(STRINGS ${ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" inc "${line}")
      owner_of("${inc}" target)
      if(target STREQUAL "" OR target IN_LIST allowed)
        continue()
      endif()
      list(APPEND problems
           "${file} includes ${inc}, but ${TF_LAYER_${name}_TARGET} does not declare '${target}' for ${what}")
    endforeach()
  endforeach()
endforeach()

if(problems)
  list(LENGTH problems n)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "${n} include(s) across undeclared layers:\n  ${text}\n"
                      "If the include points down, declare the library in its tf_game_library() line "
                      "(game/CMakeLists.txt); one that points up breaks the layering and needs another way "
                      "(an event, a hook set by the scene that assembles both, an interface).")
endif()
message(STATUS "layers: ${checked} files include only what their libraries declare")
