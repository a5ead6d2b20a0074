// The slave argument list and the in-place lower-casing of a C string.
#include "parallel/slave_args.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/exit_hooks.hpp"

namespace {

constexpr std::size_t longest_argument = 1000;
// Room for any int in decimal with its sign and the terminating NUL.
constexpr std::size_t count_size = 12;

}  // namespace

adpvm_slave_args::adpvm_slave_args(int n) : slots(nullptr), capacity(n < 1 ? 1 : n), next_slot(1) {
  slots = new char*[static_cast<std::size_t>(capacity)]();
  slots[0] = new char[count_size];
  write_count();
}

adpvm_slave_args::~adpvm_slave_args() {
  for (int i = 0; i < capacity; ++i) delete[] slots[i];
  delete[] slots;
}

void adpvm_slave_args::write_count() { std::snprintf(slots[0], count_size, "%d", next_slot); }

adpvm_slave_args& adpvm_slave_args::operator--() {
  if (next_slot < 1) return *this;
  // The free slot is released and the last argument's slot becomes the free
  // one: the next append replaces it.
  if (next_slot < capacity) {
    delete[] slots[next_slot];
    slots[next_slot] = nullptr;
  }
  --next_slot;
  write_count();
  return *this;
}

void strcpy(const adpvm_slave_args& args_const, const char* s) {
  adpvm_slave_args& args = const_cast<adpvm_slave_args&>(args_const);
  // Slot 0 holds the count: after removals down to 0 the arguments start
  // again at slot 1.
  if (args.next_slot < 1) args.next_slot = 1;
  if (args.next_slot >= args.capacity - 1) {
    ad_fatal("need to increase the number of slave args\n", 1);
    return;
  }
  const std::size_t n = std::min(std::strlen(s), longest_argument);
  char*& slot = args.slots[args.next_slot];
  delete[] slot;
  slot = new char[n + 1];
  std::memcpy(slot, s, n);
  slot[n] = '\0';
  ++args.next_slot;
  args.write_count();
}

void strlwr(char* s) {
  if (s == nullptr) return;
  for (; *s != '\0'; ++s) *s = static_cast<char>(std::tolower(static_cast<unsigned char>(*s)));
}
