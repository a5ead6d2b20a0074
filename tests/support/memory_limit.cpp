// The data-memory limit of a test process, taken from what it holds now.
#include "memory_limit.hpp"

#include <fstream>
#include <string>

namespace {

// The process's data memory in bytes, as the kernel counts it for the limit.
rlim_t data_memory_now() {
  std::ifstream status("/proc/self/status");
  for (std::string key; status >> key;) {
    if (key == "VmData:") {
      rlim_t kilobytes = 0;
      status >> kilobytes;
      return kilobytes * 1024;
    }
  }
  return 0;
}

}  // namespace

data_growth_limit::data_growth_limit(long bytes) {
  getrlimit(RLIMIT_DATA, &saved_);
  rlimit low{data_memory_now() + static_cast<rlim_t>(bytes), saved_.rlim_max};
  setrlimit(RLIMIT_DATA, &low);
}

data_growth_limit::~data_growth_limit() { setrlimit(RLIMIT_DATA, &saved_); }
