cmake_minimum_required(VERSION 3.25)
# The layering check on a small tree with known faults: it fails and names
# exactly those faults, none of the sound includes beside them.

execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${CMAKE_CURRENT_LIST_DIR}/planted
                        -P "${CMAKE_CURRENT_LIST_DIR}/LayeringCheck.cmake"
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
if(_rc EQUAL 0)
  message(FATAL_ERROR "the check passed a tree that breaks the layering:\n${_out}${_err}")
endif()

set(_expected
  "CMakeLists.txt: qv_low_ui links qv_late, which is not declared before it"
  "low/Gui.h: includes the GUI header <wx/window.h>, but qv_low is no window library"
  "low/Low.cpp: includes tests/Helper.h, which belongs to no library"
  "low/Low.h: includes high/High.h of qv_high, which qv_low does not link (it comes later in the link order)"
  "low/ui/Window.h: includes high/High.h of qv_high, which qv_low_ui does not link (it comes later in the link order)")

string(REPLACE "\n" ";" _lines "${_err}")
set(_found "")
foreach(_l IN LISTS _lines)
  if(_l MATCHES "^layering: (.*)$")
    list(APPEND _found "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(NOT _found STREQUAL _expected)
  string(REPLACE ";" "\n  " _e "${_expected}")
  string(REPLACE ";" "\n  " _f "${_found}")
  message(FATAL_ERROR "expected the faults\n  ${_e}\nfound\n  ${_f}")
endif()
if(NOT _err MATCHES "5 include\\(s\\) or link\\(s\\) break the layering")
  message(FATAL_ERROR "no total of five faults:\n${_err}")
endif()
