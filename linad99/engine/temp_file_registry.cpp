// The record of this process's temporary files, in static slots so that a
// signal handler can walk it without allocating or locking.
#include "engine/temp_file_registry.hpp"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// The engine keeps four files and the Hessian store one; the rest is room for
// the second-order tape and for callers' named stacks.
constexpr int slot_count = 32;

struct temp_file_slot {
  // Published last when filled, cleared first when emptied.
  std::atomic<bool> used{false};
  int fd = -1;
  pid_t owner = 0;
  char name[PATH_MAX];
};
static_assert(std::atomic<bool>::is_always_lock_free,
              "a signal handler may only read lock-free atomics");

temp_file_slot slots[slot_count];
bool removal_at_exit_registered = false;

void remove_all_at_exit() { remove_all_recorded_temp_files(); }

// Entries inherited from the parent of a forked process are never this
// process's to remove; dropping them keeps every descriptor's entry its own.
void drop_inherited_entries(pid_t self) {
  for (temp_file_slot& s : slots) {
    if (s.used.load(std::memory_order_acquire) && s.owner != self) {
      s.used.store(false, std::memory_order_release);
    }
  }
}

}  // namespace

bool record_temp_file(int fd, const std::string& name) {
  if (name.size() >= PATH_MAX) return false;
  const pid_t self = ::getpid();
  drop_inherited_entries(self);
  for (temp_file_slot& s : slots) {
    if (s.used.load(std::memory_order_acquire)) continue;
    s.fd = fd;
    s.owner = self;
    std::memcpy(s.name, name.c_str(), name.size() + 1);
    s.used.store(true, std::memory_order_release);
    if (!removal_at_exit_registered) {
      std::atexit(remove_all_at_exit);
      removal_at_exit_registered = true;
    }
    return true;
  }
  return false;
}

void remove_recorded_temp_file(int fd) {
  const pid_t self = ::getpid();
  for (temp_file_slot& s : slots) {
    if (!s.used.load(std::memory_order_acquire) || s.fd != fd) continue;
    // Unlinked before it is forgotten: a signal in between unlinks it again,
    // which does no harm.
    if (s.owner == self) ::unlink(s.name);
    s.used.store(false, std::memory_order_release);
    return;
  }
}

void remove_all_recorded_temp_files() noexcept {
  const pid_t self = ::getpid();
  for (temp_file_slot& s : slots) {
    if (!s.used.load(std::memory_order_acquire)) continue;
    if (s.owner == self) ::unlink(s.name);
    s.used.store(false, std::memory_order_release);
  }
}
