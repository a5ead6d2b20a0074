// Temporary-file names from ADTMP/ADTMP1 and the process-unique suffix, and
// the private creation and removal of the files.
#include "engine/temp_file.hpp"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <unistd.h>

#include "engine/exit_hooks.hpp"
#include "engine/gradient_structure.hpp"
#include "engine/temp_file_registry.hpp"

char ad_random_part[32] = "";

namespace {

pid_t random_part_owner = 0;

// Unpredictable, so that no one can plant a file or link under a name the run
// is about to create; the clock is the fallback where the system has no
// random source.
std::uint32_t random_token() {
  std::uint32_t token = 0;
  if (::getrandom(&token, sizeof token, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof token)) {
    return token;
  }
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::uint32_t>(now.tv_nsec) ^
         static_cast<std::uint32_t>(now.tv_sec) * 2654435761u;
}

// Moves a descriptor that took the place of a closed standard stream up, so
// that nothing written to that stream can land in the file.
int above_standard_streams(int fd) {
  if (fd > STDERR_FILENO) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return moved;
}

// Every catchable signal is held back while a file is created and recorded:
// a handler that ran in between would end the run and leave the file behind.
class signals_held {
 public:
  signals_held() {
    sigset_t all;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &previous_);
  }
  ~signals_held() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  signals_held(const signals_held&) = delete;
  signals_held& operator=(const signals_held&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace

// The pid keeps the suffix unique among the runs of one machine, the random
// token among machines sharing a directory; a forked child gets its own.
void fill_ad_random_part() {
  const pid_t self = ::getpid();
  if (random_part_owner == self) return;
  std::snprintf(ad_random_part, sizeof ad_random_part, "%ld-%08x.tmp", static_cast<long>(self),
                static_cast<unsigned>(random_token()));
  random_part_owner = self;
}

std::string temp_file_name(const char* env_var, const char* stem) {
  fill_ad_random_part();
  std::string name;
  const char* dir = env_var ? std::getenv(env_var) : nullptr;
  if (dir && *dir) {
    name = dir;
    name += '/';
  }
  name += stem;
  name += '.';
  name += ad_random_part;
  if (name.size() >= PATH_MAX) {
    ad_fatal("Error -- temporary file name longer than " + std::to_string(PATH_MAX - 1) +
                 " characters: " + name + "\n",
             1);
  }
  return name;
}

int create_temp_file(const std::string& name, temp_file_mode mode) {
  const int how = mode == temp_file_mode::exclusive ? O_EXCL : O_TRUNC;
  signals_held held;
  int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | how, 0600);
  if (fd < 0) return -1;
  fd = above_standard_streams(fd);
  if (fd < 0 || !record_temp_file(fd, name)) {
    const int err = fd < 0 ? errno : EMFILE;
    if (fd >= 0) ::close(fd);
    ::unlink(name.c_str());
    errno = err;
    return -1;
  }
  return fd;
}

int close_temp_file(int fd) {
  remove_recorded_temp_file(fd);
  return ::close(fd);
}

void temp_file_fatal(const char* what, const std::string& name, int err) {
  ad_fatal(std::string(what) + " " + name + ": " + std::strerror(err) + "\n", 1);
}
