# The touch solutions win by fingers alone: a key, an axis or a direct button call would
# let a level pass that a touch player cannot finish.
file(GLOB scripts ${SRC}/tests/e2e/touch/*.script)
set(found "")
foreach(script IN LISTS scripts)
  file(STRINGS ${script} lines REGEX "^[ \t]*([@+][0-9.]+s?[ \t]+)?(press|release|tap|hold|axis|call|click|down|up)([ \t]|$)")
  foreach(line IN LISTS lines)
    string(APPEND found "\n  ${script}: ${line}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "touch solutions take finger input only (finger-down/move/up, touch):${found}")
endif()
