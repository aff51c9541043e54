# The test-support libraries, declared once for the tests, the fuzz targets
# and the benchmark, whichever of them is built (none needs GoogleTest):
#   door_fakes    in-memory devices for the door's logic, the run-time error
#                 helper, the door directory's files (drop record, KVRN.CFG,
#                 MAIN.MNU) as bytes and a file's text, and a pseudo-terminal
#                 and a scratch directory for the tests of the real devices
#                 and programs;
#   door_harness  the real programs run on pseudo-terminals in a door
#                 directory of their own, with the bytes a caller receives.
include_guard(GLOBAL)

set(support_dir ${CMAKE_CURRENT_LIST_DIR})

add_library(door_fakes STATIC
  ${support_dir}/fakes/door_files.cc
  ${support_dir}/fakes/door_fixture.cc
  ${support_dir}/fakes/fake_platform.cc
  ${support_dir}/fakes/menu_door.cc
  ${support_dir}/fakes/pseudo_terminal.cc
  ${support_dir}/fakes/scratch_directory.cc)
target_include_directories(door_fakes PUBLIC ${support_dir})
target_link_libraries(door_fakes PUBLIC door)

add_library(door_harness STATIC
  ${support_dir}/e2e/caller_bytes.cc
  ${support_dir}/e2e/door_session.cc
  ${support_dir}/e2e/door_setup.cc
  ${support_dir}/e2e/private_mounts.cc
  ${support_dir}/e2e/screen_replica.cc)
find_package(Threads REQUIRED)
target_link_libraries(door_harness PUBLIC door_fakes Threads::Threads)
