# Renders PAGE with groff's man macros and every warning on: a warning, an
# error or a placeholder left unfilled fails.
find_program(GROFF groff)
if(NOT GROFF)
  message(FATAL_ERROR "groff is missing (Debian package groff-base)")
endif()
execute_process(COMMAND ${GROFF} -man -ww -z -Tutf8 ${PAGE}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
  message(FATAL_ERROR "groff on ${PAGE}: exit status ${rc}\n${err}")
endif()
file(READ ${PAGE} text)
if(text MATCHES "@[A-Za-z_]+@")
  message(FATAL_ERROR "${PAGE} has an unfilled placeholder: ${CMAKE_MATCH_0}")
endif()
file(STRINGS ${PAGE} title REGEX "^\\.TH ")
if(NOT title)
  message(FATAL_ERROR "${PAGE} has no .TH line")
endif()
