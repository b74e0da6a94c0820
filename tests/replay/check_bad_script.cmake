# Runs the tool on SCRIPT and wants it refused: exit status 2, a message
# matching PATTERN, nothing replayed.
function(expect_refused script pattern what)
  execute_process(COMMAND ${TOOL} --headless ${script}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 2)
    message(FATAL_ERROR "${what}: want exit status 2, got ${rc}")
  endif()
  if(NOT err MATCHES "${pattern}")
    message(FATAL_ERROR "${what}: the message does not match \"${pattern}\": ${err}")
  endif()
  if(NOT out STREQUAL "")
    message(FATAL_ERROR "${what}: events were replayed: ${out}")
  endif()
endfunction()

# A line the tool does not understand: the message names the line.
set(script ${CMAKE_CURRENT_BINARY_DIR}/bad.script)
file(WRITE ${script} "1\n\n# fine so far\n+\nplus\n2\n")
expect_refused(${script} "line 5" "a bad line")

# A script that cannot be opened: the message names it.
expect_refused(${CMAKE_CURRENT_BINARY_DIR}/no-such-folder/missing.script
               "cannot open .*missing\\.script" "a missing script")
