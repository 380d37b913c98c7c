# Run as a script (cmake -P) at build time: fails when a file of one layer includes a header of
# a layer it is not built on. Inputs: ROOT (the folder that holds the layers), PREFIX (how
# includes name ROOT, e.g. "host/") and LAYERS (lowest first, joined by commas). A layer given
# as a bare name is built on every layer before it; one given as NAME=A+B is built on A and B
# only, and on whatever they are built on, so side by side layers stay apart. A layer may name
# only layers before it, which keeps the order free of cycles.
# A script run with -P has no project to set its policies (IN_LIST among them).
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" LAYERS "${LAYERS}")
set(_names "")
set(_failures "")
foreach(_entry IN LISTS LAYERS)
  if(_entry MATCHES "^([^=]+)=(.*)$")
    set(_layer ${CMAKE_MATCH_1})
    string(REPLACE "+" ";" _direct "${CMAKE_MATCH_2}")
    set(_allowed "")
    foreach(_lower IN LISTS _direct)
      if(NOT _lower IN_LIST _names)
        string(APPEND _failures "\n  ${_layer} is built on ${_lower}, which is not listed before it")
      endif()
      list(APPEND _allowed ${_lower} ${_below_${_lower}})
    endforeach()
    list(REMOVE_DUPLICATES _allowed)
  else()
    set(_layer ${_entry})
    set(_allowed ${_names})
  endif()
  set(_below_${_layer} ${_allowed})
  list(APPEND _names ${_layer})
endforeach()
if(_failures)
  message(FATAL_ERROR "Layers built on layers not listed before them:${_failures}")
endif()

foreach(_layer IN LISTS _names)
  # Recursively, so that a layer with rooms of its own (doz) is checked as a whole as well.
  file(GLOB_RECURSE _files ${ROOT}/${_layer}/*.h ${ROOT}/${_layer}/*.cpp)
  foreach(_file IN LISTS _files)
    file(STRINGS ${_file} _includes REGEX "^#include \"${PREFIX}")
    foreach(_line IN LISTS _includes)
      # Anything after the prefix that is not the file's own layer or one below it is refused,
      # a layer above, a layer beside it and a file outside every layer alike.
      string(REGEX REPLACE "^#include \"${PREFIX}([^/\"]*).*$" "\\1" _target "${_line}")
      if(NOT _target STREQUAL _layer AND NOT _target IN_LIST _below_${_layer})
        string(APPEND _failures "\n  ${_file}: ${_line} (${_layer} is not built on ${_target})")
      endif()
    endforeach()
  endforeach()
endforeach()
if(_failures)
  message(FATAL_ERROR "Includes that reach a layer not below:${_failures}")
endif()
