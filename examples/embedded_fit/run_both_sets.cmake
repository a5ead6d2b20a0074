# Runs the host on both data sets in a fresh directory DIR, the first with
# its Hessian and reports, the second without. Fails unless the run exits 0
# and writes each set's final parameter file.
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")
file(COPY "${DATA_DIR}/set1.dat" "${DATA_DIR}/set2.dat" DESTINATION "${DIR}")
execute_process(COMMAND "${PROGRAM}" set1 "" set2 "-nohess" WORKING_DIRECTORY "${DIR}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "embedded_fit exited with status ${status}")
endif()
foreach(file set1.par set1.std set2.par)
  if(NOT EXISTS "${DIR}/${file}")
    message(FATAL_ERROR "embedded_fit did not write ${file}")
  endif()
endforeach()
