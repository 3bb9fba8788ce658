# Two runs on one data folder: what the first saved, the second reads.
file(REMOVE_RECURSE ${DIR})
foreach(step first second)
  execute_process(COMMAND ${BIN} --headless --quiet --dt 0.02 --data-dir ${DIR} --assets ${ASSETS}
                          --script ${SRC}/restart/${step}.script RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${step} run failed (${rc})")
  endif()
endforeach()
