# Fails (run by ctest as DoorSourcesListed and TestSourcesListed) when a
# file that PATTERNS find is missing from LISTED, so that no new file is
# left out of a build. PATTERNS are globs below SOURCE_DIR; files matching
# EXCLUDE are not looked for; LISTS names where the lists stand. PATTERNS
# and LISTED are separated by "|".
cmake_minimum_required(VERSION 3.20)
string(REPLACE "|" ";" LISTED "${LISTED}")
string(REPLACE "|" ";" PATTERNS "${PATTERNS}")
list(TRANSFORM PATTERNS PREPEND ${SOURCE_DIR}/)
file(GLOB_RECURSE present ${PATTERNS})
if(EXCLUDE)
  list(FILTER present EXCLUDE REGEX "${EXCLUDE}")
endif()
set(missing "")
foreach(source ${present})
  if(NOT source IN_LIST LISTED)
    file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
    string(APPEND missing "  ${shown}\n")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "Sources not listed in ${LISTS}:\n${missing}")
endif()
