// Another process writing files beside a benchmark: a child that writes the
// given number of megabytes with dd to a file in the working directory (the
// build tree), over and over until stopped, so that the machine's unwritten
// page cache stays above the kernel's background-writeback threshold while
// the benchmark runs. The file is removed when the load stops.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Megabytes of the load from MORVIL_BENCH_WRITE_LOAD_MB; 0 (no load) unless
// it names a positive count.
inline long write_load_megabytes() {
  const char* text = std::getenv("MORVIL_BENCH_WRITE_LOAD_MB");
  const long mb = text ? std::atol(text) : 0;
  return mb > 0 ? mb : 0;
}

// Dirty and under-writeback page cache of the whole machine, in megabytes.
inline double unwritten_page_cache_mb() {
  std::ifstream meminfo("/proc/meminfo");
  std::string line;
  double kb = 0;
  while (std::getline(meminfo, line)) {
    std::istringstream fields(line);
    std::string key;
    double value = 0;
    fields >> key >> value;
    if (key == "Dirty:" || key == "Writeback:") kb += value;
  }
  return kb / 1024;
}

class write_load {
 public:
  explicit write_load(long megabytes) : file_("write_load." + std::to_string(::getpid()) + ".tmp") {
    const std::string loop = "while :; do dd if=/dev/zero of=" + file_ + " bs=1M count=" +
                             std::to_string(megabytes) + " conv=notrunc status=none; done";
    child_ = ::fork();
    if (child_ == 0) {
      ::setpgid(0, 0);
      ::execl("/bin/sh", "sh", "-c", loop.c_str(), static_cast<char*>(nullptr));
      std::_Exit(127);
    }
    // Set by both sides, so that the group exists whichever runs first.
    if (child_ > 0) ::setpgid(child_, child_);
    // The load counts once the unwritten cache has grown by most of a pass.
    const double before = unwritten_page_cache_mb();
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (unwritten_page_cache_mb() < before + 0.5 * static_cast<double>(megabytes) &&
           std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  ~write_load() {
    if (child_ > 0) {
      ::kill(-child_, SIGTERM);
      ::kill(child_, SIGTERM);
      int status = 0;
      ::waitpid(child_, &status, 0);
    }
    std::remove(file_.c_str());
  }
  write_load(const write_load&) = delete;
  write_load& operator=(const write_load&) = delete;

 private:
  std::string file_;
  pid_t child_ = -1;
};
