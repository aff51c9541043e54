# Fails (run by ctest as DoorSourcesListed) when a source file of src/ other
# than a test is missing from the lists in the top-level CMakeLists.txt, so
# that no new file is left out of the programs. LISTED holds the listed
# files, separated by "|".
cmake_minimum_required(VERSION 3.20)
string(REPLACE "|" ";" LISTED "${LISTED}")
file(GLOB_RECURSE present ${SOURCE_DIR}/src/*.cc)
list(FILTER present EXCLUDE REGEX "_test\\.cc$")
set(missing "")
foreach(source ${present})
  if(NOT source IN_LIST LISTED)
    file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
    string(APPEND missing "  ${shown}\n")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "Sources not listed in CMakeLists.txt:\n${missing}")
endif()
