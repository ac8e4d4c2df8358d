# Runs the windows' test program with no display: it must exit non-zero
# with a message on standard error.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY ${PROGRAM}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "started without a display (exit 0)")
endif()
if(NOT err MATCHES "no display")
  message(FATAL_ERROR "no message on standard error; got: ${err}")
endif()
if(out MATCHES "RUN")
  message(FATAL_ERROR "tests ran without a display")
endif()
