# How a test reaches the test harness (tests/harness, a Python package).
# Debian's interpreter where there is one: the harness's modules (python3-gi,
# python3-xlib, python3-pil) are Debian's packages, installed for it alone.
if(NOT DEFINED Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python3_EXECUTABLE /usr/bin/python3)
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH DENTAKU_TEST_HARNESS_PATH)  # tests/
# Form1's layout, written by ui/tests from the program's table.
set(DENTAKU_FORM1_LAYOUT_FILE ${PROJECT_BINARY_DIR}/ui/tests/form1_layout.txt)

# The tests given, or else every test of the calling folder so far, import
# the harness from the tests folder, and keep what a failure saw (its
# screenshots) in the build tree's test-output folder.
function(dentaku_use_test_harness)
  set(tests ${ARGN})
  if(NOT tests)
    get_property(tests DIRECTORY PROPERTY TESTS)
  endif()
  if(tests)
    set_tests_properties(${tests} PROPERTIES ENVIRONMENT_MODIFICATION
                         "PYTHONPATH=path_list_prepend:${DENTAKU_TEST_HARNESS_PATH};DENTAKU_TEST_OUTPUT=set:${PROJECT_BINARY_DIR}/test-output;DENTAKU_FORM1_LAYOUT=set:${DENTAKU_FORM1_LAYOUT_FILE}")
  endif()
endfunction()

# The command line that runs the command after it on a private X server with
# a private session bus, both stopped after it.
set(DENTAKU_ON_PRIVATE_X ${Python3_EXECUTABLE} -m harness.run_on_x --)
