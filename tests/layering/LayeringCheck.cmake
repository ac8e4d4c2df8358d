# Checks every include of every library's sources against the libraries'
# link order, as the top-level CMakeLists.txt declares it:
#   - a library links only libraries declared before it;
#   - a library includes headers only of itself and of the libraries it
#     links, directly or through them;
#   - a GUI header (wx, GTK, GDK, GLib, X11, Pango, Cairo) only where the
#     library links the wx target, that is in the window libraries.
#
#   cmake -DSOURCE_DIR=<tree> -P LayeringCheck.cmake
#
# The libraries are read from the qv_library(name folder links...) and
# qv_ui_library(...) calls of <tree>/CMakeLists.txt; a window library links
# the wx target through its function. A library's sources are its folder's
# own files (not its subfolders, which are libraries of their own).

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<source tree> -P LayeringCheck.cmake")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
if(NOT EXISTS "${SOURCE_DIR}/CMakeLists.txt")
  message(FATAL_ERROR "no CMakeLists.txt in ${SOURCE_DIR}")
endif()

# ---- the libraries and their link order --------------------------------------------------

file(STRINGS "${SOURCE_DIR}/CMakeLists.txt" _lines)
set(_text "")
foreach(_line IN LISTS _lines)
  string(REGEX REPLACE "^[ \t]*#.*$" "" _line "${_line}")
  string(APPEND _text " ${_line}")
endforeach()
string(REGEX MATCHALL "(^|[^a-zA-Z0-9_])qv_(ui_)?library\\([^)]*\\)" _calls "${_text}")

set(_libs "")
set(_gui_wx "qv_wx")
set(_failures 0)
foreach(_call IN LISTS _calls)
  string(REGEX MATCH "qv_(ui_)?library\\(([^)]*)\\)" _m "${_call}")
  set(_kind "${CMAKE_MATCH_1}")
  string(STRIP "${CMAKE_MATCH_2}" _args)
  string(REGEX REPLACE "[ \t\r\n]+" ";" _args "${_args}")
  list(POP_FRONT _args _name _dir)
  if(NOT _name OR NOT _dir)
    message(FATAL_ERROR "cannot read the library call: ${_call}")
  endif()
  if(NOT IS_DIRECTORY "${SOURCE_DIR}/${_dir}")
    message(FATAL_ERROR "library ${_name}: no folder ${_dir}")
  endif()
  set(_uses "")
  foreach(_a IN LISTS _args)
    if(_a MATCHES "^qv_")
      list(APPEND _uses "${_a}")
    endif()
  endforeach()
  if(_kind STREQUAL "ui_")
    list(APPEND _uses "${_gui_wx}")
  endif()
  # Links go only to libraries declared before this one.
  set(_reach "")
  foreach(_u IN LISTS _uses)
    if(_u STREQUAL _gui_wx)
      list(APPEND _reach "${_u}")
    elseif(NOT _u IN_LIST _libs)
      message(NOTICE "layering: CMakeLists.txt: ${_name} links ${_u}, which is not declared before it")
      math(EXPR _failures "${_failures} + 1")
    else()
      list(APPEND _reach "${_u}" ${REACH_${_u}})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _reach)
  set(REACH_${_name} "${_reach}")
  set(DIR_${_name} "${_dir}")
  set(LIB_OF_${_dir} "${_name}")
  list(APPEND _libs "${_name}")
endforeach()

list(LENGTH _libs _count)
if(_count LESS 2)
  message(FATAL_ERROR "found ${_count} libraries in ${SOURCE_DIR}/CMakeLists.txt; the check reads qv_library and qv_ui_library calls")
endif()

# The top-level folders of the tree that hold no library: a library must not
# include from them either (tests, the program's main, data sources).
file(GLOB _top LIST_DIRECTORIES true RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")

set(_gui_header "^(wx|gtk|gdk|gdk-pixbuf|gio|glib|gobject|X11|pango|cairo|atk|epoxy)(/|-[0-9.]+/|\\.h$)|^(glib|gtk|gdk|cairo|pango)[a-z0-9_-]*\\.h$")

# ---- every include of every library's sources --------------------------------------------

set(_files_seen 0)
foreach(_lib IN LISTS _libs)
  set(_dir "${DIR_${_lib}}")
  file(GLOB _src RELATIVE "${SOURCE_DIR}"
       "${SOURCE_DIR}/${_dir}/*.cpp" "${SOURCE_DIR}/${_dir}/*.h" "${SOURCE_DIR}/${_dir}/*.hpp"
       "${SOURCE_DIR}/${_dir}/*.inl" "${SOURCE_DIR}/${_dir}/*.c")
  list(LENGTH _src _n)
  math(EXPR _files_seen "${_files_seen} + ${_n}")
  foreach(_file IN LISTS _src)
    file(STRINGS "${SOURCE_DIR}/${_file}" _incs REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(_inc IN LISTS _incs)
      if(NOT _inc MATCHES "include[ \t]*[<\"]([^>\"]+)[>\"]")
        continue()
      endif()
      set(_header "${CMAKE_MATCH_1}")
      if(_header MATCHES "${_gui_header}")
        if(NOT _gui_wx IN_LIST REACH_${_lib})
          message(NOTICE "layering: ${_file}: includes the GUI header <${_header}>, but ${_lib} is no window library")
          math(EXPR _failures "${_failures} + 1")
        endif()
        continue()
      endif()
      get_filename_component(_hdir "${_header}" DIRECTORY)
      if(_hdir STREQUAL "")
        continue()  # a header beside the file or a system header
      endif()
      if(DEFINED LIB_OF_${_hdir})
        set(_target "${LIB_OF_${_hdir}}")
        if(NOT _target STREQUAL _lib AND NOT _target IN_LIST REACH_${_lib})
          message(NOTICE "layering: ${_file}: includes ${_header} of ${_target}, which ${_lib} does not link (it comes later in the link order)")
          math(EXPR _failures "${_failures} + 1")
        endif()
        continue()
      endif()
      string(REGEX REPLACE "/.*$" "" _first "${_header}")
      if(_first IN_LIST _top AND EXISTS "${SOURCE_DIR}/${_header}")
        message(NOTICE "layering: ${_file}: includes ${_header}, which belongs to no library")
        math(EXPR _failures "${_failures} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(_failures GREATER 0)
  message(FATAL_ERROR "${_failures} include(s) or link(s) break the layering")
endif()
message(STATUS "layering holds: ${_count} libraries, ${_files_seen} files")
