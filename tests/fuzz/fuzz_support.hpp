// Shared pieces of the fuzz targets. The input bytes become a file in memory
// that the library opens by name, as it opens a model's files. The library
// ends every fatal error through the exit hook; here the hook unwinds back to
// the target with an exception, so the objects of the input are destroyed as
// usual and the next input starts clean, and only the failures a bad file
// must give (recognised by their messages, which the target captures from
// standard error) count as expected: any other fatal error aborts, which the
// fuzzer reports as a crash.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <iostream>
#include <sstream>
#include <string>

#include "engine/exit_hooks.hpp"

namespace fuzz_support {

// An anonymous file in memory, rewritten with each input and opened through
// its /proc name as often as the target likes.
class memory_file {
 public:
  memory_file() : fd(::memfd_create("fuzz_input", 0)) {
    if (fd < 0) {
      std::perror("memfd_create");
      std::abort();
    }
    path = "/proc/self/fd/" + std::to_string(fd);
  }
  ~memory_file() { ::close(fd); }

  const char* write(const std::uint8_t* data, std::size_t size) {
    if (::ftruncate(fd, 0) != 0 || (size > 0 && ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))) {
      std::perror("writing the fuzz input");
      std::abort();
    }
    return path.c_str();
  }

 private:
  int fd;
  std::string path;
};

// Thrown by the exit hook, caught by run_expecting.
struct fatal_end {
  int status;
};

inline std::stringbuf& captured_errors() {
  static std::stringbuf buffer;
  return buffer;
}

// Routes standard error into the capture and points the exit hook at an
// unwinding one; called once, from LLVMFuzzerInitialize.
inline void install_hooks() {
  std::cerr.rdbuf(&captured_errors());
  ad_exit = [](int status) { throw fatal_end{status}; };
}

// Runs body; a fatal end is expected when its status is 1 and its message
// holds one of the expected texts, and any other aborts after
// printing what the library said.
template <class Body>
void run_expecting(std::initializer_list<const char*> expected, Body body) {
  captured_errors().str("");
  try {
    body();
  } catch (const fatal_end& end) {
    const std::string said = captured_errors().str();
    for (const char* text : expected) {
      if (end.status == 1 && said.find(text) != std::string::npos) return;
    }
    std::fprintf(stderr, "unexpected fatal end, status %d:\n%s\n", end.status, said.c_str());
    std::abort();
  }
}

}  // namespace fuzz_support
