# Installs the build tree BUILD_DIR into WORK/prefix, checks that the prefix
# holds only headers, libraries and package files that name neither the
# build nor the source tree, then builds and runs example models against it
# from WORK/outside: with CMake (outside/CMakeLists.txt) and with CXX and
# pkg-config alone.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err
                  WORKING_DIRECTORY ${here})
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN}\nexited with ${status}\n${out}\n${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

# A model program's run on its data in a directory of its own.
function(fit program data)
  get_filename_component(name ${program} NAME)
  set(dir ${WORK}/runs/${name})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  file(COPY ${program} DESTINATION ${dir})
  file(COPY ${data} DESTINATION ${dir})
  get_filename_component(data_name ${data} NAME_WE)
  if(NOT data_name STREQUAL name)
    file(RENAME ${dir}/${data_name}.dat ${dir}/${name}.dat)
  endif()
  set(here ${dir})
  run(./${name} -nohess)
  if(NOT EXISTS ${dir}/${name}.par)
    message(FATAL_ERROR "${name} wrote no ${name}.par")
  endif()
endfunction()

set(here ${WORK})
set(prefix ${WORK}/prefix)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

file(GLOB_RECURSE installed RELATIVE ${prefix} ${prefix}/*)
foreach(file ${installed})
  if(NOT file MATCHES "^include/(morvil|tessarin|ranef|tessarin_mpi)/.*\\.hpp$" AND
     NOT file MATCHES "^${LIBDIR}/lib[a-z_]+\\.a$" AND
     NOT file MATCHES "^${LIBDIR}/cmake/tessarin/[A-Za-z_-]+\\.cmake$" AND
     NOT file MATCHES "^${LIBDIR}/pkgconfig/(tessarin|ranef)\\.pc$")
    message(FATAL_ERROR "the installed tree holds ${file}")
  endif()
  if(file MATCHES "\\.(cmake|pc)$")
    file(READ ${prefix}/${file} text)
    foreach(tree ${BUILD_DIR} ${SOURCE_DIR})
      string(FIND "${text}" "${tree}" at)
      if(NOT at EQUAL -1)
        message(FATAL_ERROR "${file} names ${tree}")
      endif()
    endforeach()
  endif()
endforeach()

set(outside ${WORK}/outside)
file(MAKE_DIRECTORY ${outside})
file(COPY ${CMAKE_CURRENT_LIST_DIR}/outside/CMakeLists.txt ${SOURCE_DIR}/examples/growfit/growfit.cpp
          ${SOURCE_DIR}/examples/sleep_study/sleep_study.cpp
          ${SOURCE_DIR}/examples/sleep_study/sleep_study_model.hpp
     DESTINATION ${outside})
set(here ${outside})
run(${CMAKE_COMMAND} -S . -B build -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF)
run(${CMAKE_COMMAND} --build build)
fit(${outside}/build/growfit ${SOURCE_DIR}/examples/growfit/growfit.dat)
fit(${outside}/build/sleep_study ${SOURCE_DIR}/examples/sleep_study/sleep_study.dat)

# The compiler and pkg-config alone, which searches the prefix only.
set(ENV{PKG_CONFIG_LIBDIR} ${prefix}/${LIBDIR}/pkgconfig)
unset(ENV{PKG_CONFIG_PATH})
run(pkg-config --cflags --libs tessarin)
string(STRIP "${output}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
file(MAKE_DIRECTORY ${outside}/pkg)
run(${CXX} growfit.cpp ${flags} -o pkg/growfit)
fit(${outside}/pkg/growfit ${SOURCE_DIR}/examples/growfit/growfit.dat)
