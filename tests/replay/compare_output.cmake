# Runs TOOL on SCRIPT (with MODE and any "#! ARGS" line of the script) and
# compares its standard output with EXPECTED.
file(STRINGS ${SCRIPT} option_lines REGEX "^#! ")
set(args ${MODE})
foreach(line ${option_lines})
  string(SUBSTRING "${line}" 3 -1 line)
  separate_arguments(more UNIX_COMMAND "${line}")
  list(APPEND args ${more})
endforeach()
execute_process(COMMAND ${TOOL} ${args} ${SCRIPT}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "exit status ${rc}: ${err}")
endif()
file(READ ${EXPECTED} want)
if(NOT out STREQUAL want)
  file(WRITE ${SCRIPT}.actual "${out}")
  message(FATAL_ERROR "output differs from ${EXPECTED}; got:\n${out}")
endif()
