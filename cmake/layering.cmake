# Checks that the folders of src/ depend one way (run by ctest as
# FolderLayering): each folder's code includes project headers only from
# the folders below it; start-up reads and decides without the services,
# and only the program's entry sees every folder.
#   device < platform < core < terminal < timing < menu < program
#   core < startup < program
# A layer's own record (terminal/terminal_state.h, timing/visit_clock_state.h,
# menu/pager_state.h: a *_state.h outside core) is included only by its own
# folder and by the program's entry, which keeps the records for the visit;
# every other layer reaches it through the owning layer's routines.
# Tests (*_test.cc) may include anything.
cmake_minimum_required(VERSION 3.20)
set(below_device "")
set(below_platform device)
set(below_core platform device)
set(below_terminal core platform device)
set(below_timing terminal core platform device)
set(below_menu timing terminal core platform device)
set(below_startup core platform device)
set(below_program startup menu timing terminal core platform device)

set(faults "")
foreach(folder device platform core terminal timing menu startup program)
  file(GLOB sources ${SOURCE_DIR}/src/${folder}/*.cc ${SOURCE_DIR}/src/${folder}/*.h)
  list(FILTER sources EXCLUDE REGEX "_test\\.cc$")
  foreach(source ${sources})
    set(allowed ${folder} ${below_${folder}})
    file(STRINGS ${source} includes REGEX "^#include \"[^\"/]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([^\"/]+)/.*" "\\1" included "${line}")
      file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
      if(NOT included IN_LIST allowed)
        string(APPEND faults "  ${shown}: ${line}\n")
      elseif(line MATCHES "_state\\.h\"" AND NOT included STREQUAL "core"
             AND NOT included STREQUAL folder AND NOT folder STREQUAL "program")
        string(APPEND faults "  ${shown}: ${line} (another layer's own record)\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Includes against the folder order:\n${faults}")
endif()
