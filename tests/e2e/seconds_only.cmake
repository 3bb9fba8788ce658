# Scripts are timed in seconds: a frame count ("@120", "+30") means something else at every --dt.
include(${CMAKE_CURRENT_LIST_DIR}/script_lines.cmake)
file(GLOB_RECURSE scripts ${SRC}/tests/*.script ${SRC}/bench/scenes/*.script ${SRC}/scripts/*.script)
fail_on_script_lines("${scripts}" "^[ \t]*[@+][0-9]+([ \t]|$)" "time these lines in seconds (@2.4s, +0.6s), not frames:")
