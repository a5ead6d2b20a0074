# Runs an example program on its data in a fresh directory DIR: the program
# and its data file DATA are copied there and the program is started under
# its own name (files are named after argv[0]). ARGS, a ;-list, are passed
# on. Fails unless the run exits 0 and writes its final parameter files.
get_filename_component(name "${PROGRAM}" NAME)
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")
file(COPY "${PROGRAM}" DESTINATION "${DIR}")
file(COPY "${DATA}" DESTINATION "${DIR}")
execute_process(COMMAND ./${name} ${ARGS} WORKING_DIRECTORY "${DIR}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${name} exited with status ${status}")
endif()
foreach(file ${name}.par ${name}.bar)
  if(NOT EXISTS "${DIR}/${file}")
    message(FATAL_ERROR "${name} did not write ${file}")
  endif()
endforeach()
