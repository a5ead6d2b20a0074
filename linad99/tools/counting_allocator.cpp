// The counting allocator: every allocation goes through one loop that applies
// the out-of-memory policy, so the five entry points treat failure alike.
// Broken invariants stop the run the way a failed assertion does, in both
// builds (a plain assert would vanish from the optimised one).
#include "tools/counting_allocator.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int mem_count = 0;
// A second live-block count that only the final report reads; nothing in the
// system changes it.
int mem_scount = 0;
int mem_behavior = 0;
int (*fp)() = nullptr;
int mem_inited = 0;

[[noreturn]] void assertion_failed(const char* expression) {
  std::fprintf(stderr, "Assertion failed: %s, module mem\n", expression);
  std::fflush(stderr);
  std::abort();
}

void check(bool holds, const char* expression) {
  if (!holds) assertion_failed(expression);
}

// Calls attempt until it yields a block or the policy gives up (null).
template <typename Attempt>
void* obtain(Attempt attempt) {
  for (;;) {
    void* p = attempt();
    if (p != nullptr) return p;
    int behavior = mem_behavior;
    for (;;) {
      switch (behavior) {
        case 0:
          std::fprintf(stderr, "Fatal error: out of memory\n");
          std::exit(1);
        case 1:
          std::exit(1);
        case 2:
          return nullptr;
        case 3:
          check(fp != nullptr, "fp");
          behavior = fp();
          continue;
        case 4:
          break;
        default:
          assertion_failed("0");
      }
      break;  // policy 4: try the allocation again
    }
  }
}

}  // namespace

void mem_setexception(int behavior, int (*handler)()) {
  mem_behavior = behavior;
  fp = behavior == 3 ? handler : nullptr;
}

int mem_init() {
  int previous = mem_inited;
  if (!mem_inited) {
    mem_count = 0;
    mem_inited = 1;
  }
  return previous;
}

void mem_term() {
  if (!mem_inited) return;
  if (mem_count != 0) std::fprintf(stderr, "%d unfreed items\n", mem_count);
  if (mem_scount != 0) std::fprintf(stderr, "%d unfreed s items\n", mem_scount);
  check(mem_count == 0 && mem_scount == 0, "mem_count == 0 && mem_scount == 0");
  mem_inited = 0;
}

void* mem_malloc(unsigned n) {
  if (n == 0) return nullptr;
  void* p = obtain([n] { return std::malloc(n); });
  if (p != nullptr) ++mem_count;
  return p;
}

void* mem_calloc(unsigned n) {
  if (n == 0) return nullptr;
  void* p = obtain([n] { return std::calloc(n, 1); });
  if (p != nullptr) ++mem_count;
  return p;
}

void* mem_realloc(void* p, unsigned n) {
  if (p == nullptr) return n == 0 ? nullptr : mem_malloc(n);
  if (n == 0) {
    mem_free(p);
    return nullptr;
  }
  // On failure the old block stays valid and counted.
  return obtain([p, n] { return std::realloc(p, n); });
}

char* mem_strdup(const char* s) {
  if (s == nullptr) return nullptr;
  std::size_t n = std::strlen(s) + 1;
  void* p = obtain([n] { return std::malloc(n); });
  if (p == nullptr) return nullptr;
  ++mem_count;
  return static_cast<char*>(std::memcpy(p, s, n));
}

void mem_free(void* p) {
  if (p == nullptr) return;
  check(mem_count != 0, "mem_count != 0");
  --mem_count;
  std::free(p);
}

int mem_live_count() { return mem_count; }
