# Runs the example program on its data in a fresh directory DIR: the program
# and growfit.dat are copied there and the program is started as ./growfit
# (files are named after argv[0]). ARGS, a ;-list, are passed on. Fails
# unless the run exits 0 and writes its final parameter files.
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")
file(COPY "${PROGRAM}" DESTINATION "${DIR}")
file(COPY "${DATA}" DESTINATION "${DIR}")
execute_process(COMMAND ./growfit ${ARGS} WORKING_DIRECTORY "${DIR}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "growfit exited with status ${status}")
endif()
foreach(file growfit.par growfit.bar)
  if(NOT EXISTS "${DIR}/${file}")
    message(FATAL_ERROR "growfit did not write ${file}")
  endif()
endforeach()
