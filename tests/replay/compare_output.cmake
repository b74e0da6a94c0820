# Runs TOOL on SCRIPT (with MODE and --platform PLATFORM when given; the
# tool reads the script's own "#!" options) and compares its standard output
# with EXPECTED; a differing output is kept in ACTUAL, in the build tree.
set(args ${MODE})
if(PLATFORM)
  list(APPEND args --platform ${PLATFORM})
endif()
execute_process(COMMAND ${TOOL} ${args} ${SCRIPT}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "exit status ${rc}: ${err}")
endif()
file(READ ${EXPECTED} want)
if(NOT out STREQUAL want)
  file(WRITE ${ACTUAL} "${out}")
  message(FATAL_ERROR "output differs from ${EXPECTED} (kept in ${ACTUAL}); got:\n${out}")
endif()
