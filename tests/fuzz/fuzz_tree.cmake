# The fuzz tree: a build directory configured with MORVIL_FUZZ holds only
# the libraries, compiled for libFuzzer's coverage and with the address and
# undefined-behaviour sanitizers, and the fuzz targets of tests/fuzz. It
# needs clang and its libFuzzer runtime; without them it builds nothing and
# says so.
include(CheckCXXSourceCompiles)

set(MORVIL_FUZZ_USABLE OFF)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer")
  check_cxx_source_compiles(
      "#include <cstddef>
       #include <cstdint>
       extern \"C\" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }"
      MORVIL_HAVE_LIBFUZZER)
  unset(CMAKE_REQUIRED_FLAGS)
  set(MORVIL_FUZZ_USABLE ${MORVIL_HAVE_LIBFUZZER})
endif()

if(NOT MORVIL_FUZZ_USABLE)
  message(STATUS "Fuzz targets skipped: they need clang with its libFuzzer runtime "
                 "(the compiler is ${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION})")
  add_custom_target(fuzz_run COMMAND ${CMAKE_COMMAND} -E echo "Fuzz targets skipped: no clang with libFuzzer")
  return()
endif()

add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
add_subdirectory(linad99)
add_subdirectory(nh99)
add_subdirectory(tests/fuzz)
