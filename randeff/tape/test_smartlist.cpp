// The byte list's buffer, its room for records and its steps back.
#include "tape/test_smartlist.hpp"

#include <cstring>

namespace {

constexpr double front_guard = 5678.9;
constexpr double rear_guard = 9876.5;
constexpr unsigned int guard_bytes = sizeof(double);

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
  // A forward replay that reaches the end of a block reads the next, whose
  // first record this is; recording writes the full buffer out.
  if (room_by_writing(n)) write_buffer();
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
