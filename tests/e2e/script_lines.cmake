# The checks over the repository's scripts: fail naming every line of `scripts` that
# matches `pattern`, after `message`.
function(fail_on_script_lines scripts pattern message)
  set(found "")
  foreach(script IN LISTS scripts)
    file(STRINGS ${script} lines REGEX "${pattern}")
    foreach(line IN LISTS lines)
      string(APPEND found "\n  ${script}: ${line}")
    endforeach()
  endforeach()
  if(found)
    message(FATAL_ERROR "${message}${found}")
  endif()
endfunction()
