# dentaku-replay's own options: --version prints the project's VERSION, --help
# names every option and the script's lines, and a bad command line is refused
# on standard error with status 2 and nothing replayed.

# Runs TOOL with the arguments, standard input empty; sets out, err and rc.
macro(run)
  execute_process(COMMAND ${TOOL} ${ARGN} INPUT_FILE /dev/null
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
endmacro()

macro(fail what)
  message(SEND_ERROR "${what}\n  exit status: ${rc}\n  stdout: ${out}\n  stderr: ${err}")
endmacro()

run(--version)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "dentaku-replay ${VERSION}\n" OR NOT err STREQUAL "")
  fail("--version prints the name and ${VERSION}")
endif()

run(--help)
set(help "${out}")
if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
  fail("--help succeeds, quietly")
endif()
foreach(named "usage: dentaku-replay" --registers "--decimal-separator C" --headless
              "--platform NAME" --help
              --version "type TEXT" "\n  type " "#! OPTIONS")
  string(FIND "${help}" "${named}" at)
  if(at EQUAL -1)
    fail("--help names ${named}")
  endif()
endforeach()
run(-h)
if(NOT rc EQUAL 0 OR NOT out STREQUAL help)
  fail("-h is --help")
endif()

# The options the help names are taken, all at once.
run(--headless --registers --decimal-separator ,)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "" OR NOT err STREQUAL "")
  fail("the options are taken")
endif()

# Output that cannot be written is a failure.
foreach(option --help --version)
  execute_process(COMMAND ${TOOL} ${option} OUTPUT_FILE /dev/full
    ERROR_VARIABLE err RESULT_VARIABLE rc)
  set(out "")
  if(NOT rc EQUAL 1)
    fail("${option} into a full device fails")
  endif()
endforeach()

# Bad command lines: the arguments ("|" between them), "=", and words of the
# message that must come with status 2.
set(bad_lines
  "--bogus=unknown option --bogus"
  "-x=unknown option -x"
  "--decimal-separator=needs a character"
  "--decimal-separator|ab=one ASCII character"
  "--decimal-separator|é=one ASCII character"
  "one.script|two.script=one script")
# Splits CASE at its first "=" into what is given and the words expected.
macro(split_case case)
  string(REGEX REPLACE "=.*" "" given "${case}")
  string(REGEX REPLACE "^[^=]*=" "" words "${case}")
endmacro()

# Refused: status 2, nothing replayed, and WORDS on standard error.
macro(expect_refused what)
  string(FIND "${err}" "${words}" at)
  if(NOT rc EQUAL 2 OR NOT out STREQUAL "" OR at EQUAL -1)
    fail("${what}: status 2 and \"${words}\" on standard error")
  endif()
endmacro()

foreach(case ${bad_lines})
  split_case("${case}")
  string(REPLACE "|" ";" arguments "${given}")
  run(--headless ${arguments})
  expect_refused("${arguments}")
endforeach()

# A script's "#!" lines say how it is read and shown, not where it runs; a
# bad one is refused as the command line's would be, nothing replayed.
set(script_lines
  "#! --platform xcb=--registers and --decimal-separator C only"
  "#! --headless=--registers and --decimal-separator C only"
  "#! --decimal-separator ab=one ASCII character"
  "#! --decimal-separator=needs a character")
set(script ${CMAKE_CURRENT_BINARY_DIR}/options_line.script)
foreach(case ${script_lines})
  split_case("${case}")
  file(WRITE ${script} "${given}\n1\n")
  run(--headless ${script})
  expect_refused("a script with \"${given}\"")
endforeach()
file(REMOVE ${script})
