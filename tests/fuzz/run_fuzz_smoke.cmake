# Runs the fuzz target FUZZER for RUNS inputs grown from the seed corpus
# SEEDS in the working directory WORK (where a crash leaves its input). The
# inputs it adds go to FOUND, emptied first, so every smoke run starts from
# the seeds alone and takes the same time.
file(REMOVE_RECURSE ${FOUND})
file(MAKE_DIRECTORY ${FOUND} ${WORK})
execute_process(COMMAND ${FUZZER} -runs=${RUNS} -seed=1 -timeout=10 -max_len=16384 ${FOUND} ${SEEDS}
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} ended with ${result}")
endif()
