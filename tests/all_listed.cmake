# Fails (run by ctest as TestSourcesListed) when a *_test.cc file of src/ or
# tests/e2e/ is missing from the lists in tests/CMakeLists.txt, so that a
# new test is never left unbuilt. LISTED holds the listed files, separated
# by "|".
cmake_minimum_required(VERSION 3.20)
string(REPLACE "|" ";" LISTED "${LISTED}")
file(GLOB_RECURSE present ${SOURCE_DIR}/src/*_test.cc ${SOURCE_DIR}/tests/e2e/*_test.cc)
set(missing "")
foreach(source ${present})
  if(NOT source IN_LIST LISTED)
    file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
    string(APPEND missing "  ${shown}\n")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "Test sources not listed in tests/CMakeLists.txt:\n${missing}")
endif()
