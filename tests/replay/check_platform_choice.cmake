# --platform: a name it does not know, a combination that makes no sense and
# a platform that cannot start each end the replay with status 2 and a message,
# before anything is replayed; nothing falls back to another platform.
# Needs no display server: the failures are made by pointing the platform at
# nothing. Run with -DTOOL=... -DWORK=<a scratch folder>.
set(script ${WORK}/platform.script)
file(WRITE ${script} "1\n+\n2\n=\n")
# A runtime folder without a compositor, short whatever the build folder's
# depth: a Wayland socket's path must fit in 108 bytes, and a longer one fails
# for that reason instead (with libwayland's own words on standard error).
string(RANDOM LENGTH 10 tag)
set(nowhere /tmp/dentaku-nowhere-${tag})
file(MAKE_DIRECTORY ${nowhere})
set(failures "")

# check(NAME [ENV <settings for cmake -E env>] ARGS <options> MESSAGE <regex>
#       [LAST]): the script follows the options unless they must come LAST.
function(check name)
  cmake_parse_arguments(PARSE_ARGV 1 case "LAST" "MESSAGE" "ENV;ARGS")
  if(case_LAST)
    set(args ${case_ARGS})
  else()
    set(args ${case_ARGS} ${script})
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${case_ENV} ${TOOL} ${args} INPUT_FILE ${script}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 60)
  set(fault "")
  if(NOT rc EQUAL 2)
    set(fault "want exit status 2, got ${rc}: ${err}")
  elseif(NOT err MATCHES "^dentaku-replay: ")
    set(fault "the message is not the replay's own: ${err}")
  elseif(NOT err MATCHES "${case_MESSAGE}")
    set(fault "the message does not say \"${case_MESSAGE}\": ${err}")
  elseif(NOT out STREQUAL "")
    set(fault "events were replayed: ${out}")
  endif()
  if(fault)
    set(failures "${failures}${name}: ${fault}\n" PARENT_SCOPE)
  endif()
endfunction()

check("unknown name" ARGS --platform bogus MESSAGE "unknown platform bogus")
check("no name" ARGS --registers --platform MESSAGE "--platform needs a name" LAST)
check("with --headless" ARGS --headless --platform wayland MESSAGE "--headless")
check("no compositor"
      ENV --unset=DISPLAY XDG_RUNTIME_DIR=${nowhere} WAYLAND_DISPLAY=no-such-compositor
      ARGS --platform wayland MESSAGE "the wayland platform cannot start")
check("no X server"
      ENV --unset=DISPLAY --unset=WAYLAND_DISPLAY XDG_RUNTIME_DIR=${nowhere}
      ARGS --platform xcb MESSAGE "the xcb platform cannot start")

file(REMOVE_RECURSE ${nowhere})
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
