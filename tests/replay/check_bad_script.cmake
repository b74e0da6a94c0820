# A line the tool does not understand: exit status 2 and a message naming the
# line, with nothing replayed.
set(script ${CMAKE_CURRENT_BINARY_DIR}/bad.script)
file(WRITE ${script} "1\n\n# fine so far\n+\nplus\n2\n")
execute_process(COMMAND ${TOOL} --headless ${script}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 2)
  message(FATAL_ERROR "want exit status 2, got ${rc}")
endif()
if(NOT err MATCHES "line 5")
  message(FATAL_ERROR "the message does not name line 5: ${err}")
endif()
if(NOT out STREQUAL "")
  message(FATAL_ERROR "events were replayed: ${out}")
endif()

# A script that cannot be opened: exit status 2 and a message naming it, with
# nothing replayed.
set(missing ${CMAKE_CURRENT_BINARY_DIR}/no-such-folder/missing.script)
execute_process(COMMAND ${TOOL} --headless ${missing}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 2)
  message(FATAL_ERROR "want exit status 2 for a missing script, got ${rc}")
endif()
if(NOT err MATCHES "cannot open .*missing\\.script")
  message(FATAL_ERROR "the message does not name the missing script: ${err}")
endif()
if(NOT out STREQUAL "")
  message(FATAL_ERROR "events were replayed: ${out}")
endif()
