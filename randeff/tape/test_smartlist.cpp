// The byte list's buffer, its room for records and its steps back.
#include "tape/test_smartlist.hpp"

#include <cstring>

#include "df1b2/df1b2variable.hpp"
#include "engine/exit_hooks.hpp"

namespace {

constexpr double front_guard = 5678.9;
constexpr double rear_guard = 9876.5;
constexpr unsigned int guard_bytes = sizeof(double);

void outside_buffer() { ad_fatal(" Trying to write outside list buffer\n", 1); }

}  // namespace

void test_smartlist::allocate(unsigned int size, const adstring& name) {
  // The allocation holds the guards around the data area, however small the size.
  if (!allocate_units(static_cast<std::size_t>(size) + 2 * guard_bytes, size, name)) return;
  data = buffer + guard_bytes;
  buffend = buffer + static_cast<std::ptrdiff_t>(size) - 1;
  std::memcpy(buffer, &front_guard, guard_bytes);
  std::memcpy(buffer + size + guard_bytes, &rear_guard, guard_bytes);
  bptr = data;
}

void test_smartlist::reset() {
  bptr = data;
  eof_flag = 0;
  written_flag = 0;
  end_saved = 0;
}

void test_smartlist::make_room(int n) {
  // A forward replay has reached the end of a block: the record is the first of the next.
  if (df1b2variable::passnumber == 2 && !noreadflag) {
    read_buffer();
    return;
  }
  // Only a record that fits in the empty data area can be made room for.
  if (n <= buffend - data + 1) {
    write_buffer();
    return;
  }
  ad_fatal_stdout("Need to increase buffsize in list\n", 1);
}

test_smartlist& test_smartlist::operator+=(int n) {
  if (bptr + n - 1 <= buffend) {
    bptr += n;
  } else {
    make_room(n);
  }
  return *this;
}

void test_smartlist::step_back_into_previous_block(int n) {
  if (bptr != data) {
    sanity_error();
    return;
  }
  if (read_block()) bptr = recend - n + 1;
}

const char* test_smartlist::take(int n) {
  const char* at = bptr;
  if (bptr + n - 1 > buffend) {
    outside_buffer();
    return at;
  }
  bptr += n;
  return at;
}

void memcpy(test_smartlist& list, const void* src, int n) {
  if (list.bptr + n - 1 > list.buffend) {
    outside_buffer();
    return;
  }
  std::memcpy(list.bptr, src, static_cast<std::size_t>(n));
  list.bptr += n;
}

void memcpy(void* dst, test_smartlist& list, int n) {
  const char* src = list.take(n);
  // An overrun was reported and nothing was taken.
  if (list.bptr != src + n) return;
  std::memcpy(dst, src, static_cast<std::size_t>(n));
}
