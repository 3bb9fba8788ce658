# Two runs on one data folder: what the first saved, the second reads.
# PAIR names the scripts (PAIR_first, PAIR_second; none: first, second); DT and ARGS are optional.
file(REMOVE_RECURSE ${DIR})
if(NOT DT)
  set(DT 0.02)
endif()
set(prefix "")
if(PAIR)
  set(prefix "${PAIR}_")
endif()
separate_arguments(extra UNIX_COMMAND "${ARGS}")
foreach(step first second)
  execute_process(COMMAND ${BIN} --headless --quiet --dt ${DT} --data-dir ${DIR} --assets ${ASSETS} ${extra}
                          --script ${SRC}/restart/${prefix}${step}.script RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${step} run failed (${rc})")
  endif()
endforeach()
