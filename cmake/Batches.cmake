# Compiles a target's .cpp files a batch at a time: each file of a batch
# parses the same headers and instantiates the same templates and inline
# code, and a batch does it once.
#
#   qv_batches(TARGET t [FIRST "#include ..."] [SIZE n] [SKIP files...])
#
# FIRST is a line each batch starts with. SKIP names files (relative to
# the source root) compiled alone: a file that defines a name another file
# of its batch defines too, or leaves a macro or a using-directive behind.
# A new clash shows as a "redefinition" or "ambiguous" error in
# batches/<target>/batch_N.cpp.
#
# The batches include each file by its path below the source root, so they
# read alike in every clone and hit the compiler cache from any of them
# (CMake's own unity sources name the files by absolute path).
option(QV_BATCHES "Compile the libraries' and test programs' files in batches" ON)

# Writes the texts PARTS into sources of SIZE parts each, DIR/NAME_N.cpp,
# each starting with FIRST; their paths go into OUT.
function(qv_batch_sources OUT DIR NAME FIRST SIZE)
  set(_files)
  set(_text "${FIRST}")
  set(_n 0)
  set(_i 0)
  foreach(_part ${ARGN})
    string(APPEND _text "${_part}")
    math(EXPR _n "${_n} + 1")
    if(_n EQUAL SIZE)
      file(CONFIGURE OUTPUT ${DIR}/${NAME}_${_i}.cpp CONTENT "${_text}")
      list(APPEND _files ${DIR}/${NAME}_${_i}.cpp)
      math(EXPR _i "${_i} + 1")
      set(_text "${FIRST}")
      set(_n 0)
    endif()
  endforeach()
  if(_n GREATER 0)
    file(CONFIGURE OUTPUT ${DIR}/${NAME}_${_i}.cpp CONTENT "${_text}")
    list(APPEND _files ${DIR}/${NAME}_${_i}.cpp)
  endif()
  set(${OUT} ${_files} PARENT_SCOPE)
endfunction()

function(qv_batches)
  cmake_parse_arguments(PARSE_ARGV 0 _b "" "TARGET;FIRST;SIZE" "SKIP")
  if(NOT _b_SIZE)
    set(_b_SIZE 8)
  endif()
  if(_b_FIRST)
    set(_first "${_b_FIRST}\n")
  else()
    set(_first "")
  endif()
  get_target_property(_src ${_b_TARGET} SOURCES)
  set(_dir ${CMAKE_CURRENT_BINARY_DIR}/batches/${_b_TARGET})
  set(_batches)
  set(_parts)
  foreach(_f ${_src})
    if(NOT _f MATCHES "\\.cpp$")
      continue()
    endif()
    file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${_f})
    set_source_files_properties(${_f} PROPERTIES HEADER_FILE_ONLY ON)
    if(_rel IN_LIST _b_SKIP)  # a batch of its own
      string(REPLACE "/" "_" _solo ${_rel})
      file(CONFIGURE OUTPUT ${_dir}/${_solo} CONTENT "${_first}#include \"${_rel}\"\n")
      list(APPEND _batches ${_dir}/${_solo})
    else()
      list(APPEND _parts "#include \"${_rel}\"\n")
    endif()
  endforeach()
  qv_batch_sources(_made ${_dir} batch "${_first}" ${_b_SIZE} ${_parts})
  list(APPEND _batches ${_made})
  target_sources(${_b_TARGET} PRIVATE ${_batches})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC takes a file included by the batch for a header, and a class on a
    # type of the file's unnamed namespace for a fault.
    target_compile_options(${_b_TARGET} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()
