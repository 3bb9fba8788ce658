# Bad command-line values stop the game with exit code 2 and say what is wrong.
# Each case: the arguments (";"-separated) and a piece of the message.
set(cases
  "--dt|0|--dt must be more than 0"
  "--dt|-5|--dt must be more than 0"
  "--dt|nan|--dt must be more than 0"
  "--dt|inf|--dt must be more than 0"
  "--dt|2|--dt must be more than 0"
  "--script|${DIR}|not a regular file"
  "--script|/dev/zero|not a regular file"
  "--script|${DIR}/missing.script|no such file"
)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(POP_BACK parts want)
  execute_process(COMMAND ${BIN} --headless --quiet --data-dir :memory: --frames 1 ${parts}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 20)
  string(FIND "${out}${err}" "${want}" at)
  if(NOT rc EQUAL 2 OR at EQUAL -1)
    message(FATAL_ERROR "${parts}: exit ${rc}, expected 2 with \"${want}\"; said:\n${out}${err}")
  endif()
endforeach()
