# The touch solutions win by fingers alone: a key, an axis or a direct button call would
# let a level pass that a touch player cannot finish.
include(${CMAKE_CURRENT_LIST_DIR}/script_lines.cmake)
file(GLOB scripts ${SRC}/tests/e2e/touch/*.script)
fail_on_script_lines("${scripts}" "^[ \t]*([@+][0-9.]+s?[ \t]+)?(press|release|tap|hold|axis|call|click|down|up)([ \t]|$)"
                     "touch solutions take finger input only (finger-down/move/up, touch):")
