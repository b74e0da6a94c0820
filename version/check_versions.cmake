if(CHANGELOG)
  # The newest entry of the Debian changelog (its upstream part, without epoch
  # and Debian revision) and the newest AppStream release are VERSION.
  file(STRINGS ${CHANGELOG} first LIMIT_COUNT 1)
  if(NOT first MATCHES "^dentaku \\(([0-9]+:)?([^)]+)-[^-)]+\\) ")
    message(FATAL_ERROR "${CHANGELOG}: no \"dentaku (VERSION-REVISION)\" on the first line: ${first}")
  endif()
  set(changelog_version ${CMAKE_MATCH_2})
  if(NOT changelog_version STREQUAL VERSION)
    message(FATAL_ERROR "${CHANGELOG} says ${changelog_version}, CMake's project() ${VERSION}")
  endif()
endif()

# AppStream lists the newest release first.
file(READ ${METAINFO} metainfo)
if(NOT metainfo MATCHES "<release [^>]*version=\"([^\"]+)\"")
  message(FATAL_ERROR "${METAINFO}: no release")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "${METAINFO}'s newest release is ${CMAKE_MATCH_1}, CMake's project() ${VERSION}")
endif()
