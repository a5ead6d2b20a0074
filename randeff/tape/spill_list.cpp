// The shared buffer and block handling of the tape's lists.
#include "tape/spill_list.hpp"

#include <new>
#include <string>

#include "df1b2/df1b2variable.hpp"
#include "engine/exit_hooks.hpp"
#include "tape/fixed_smartlist.hpp"

template <class Unit>
void spill_list<Unit>::release() {
  // Also runs on a list that was never allocated, where delete[] of null and close() both do
  // nothing.
  delete[] true_buffer;
  true_buffer = buffer = true_buffend = recend = data = buffend = bptr = sbptr = nullptr;
  bufsize = 0;
  file.close();
}

template <class Unit>
bool spill_list<Unit>::allocate_units(std::size_t total, unsigned int size, const adstring& name) {
  release();
  // noreadflag is cleared here but not by initialize, so a caller's setting lasts over new
  // recordings until the next allocation.
  direction = written_flag = noreadflag = eof_flag = end_saved = 0;
  bufsize = size;
  true_buffer = new (std::nothrow) Unit[total];
  if (true_buffer == nullptr) {
    ad_fatal(std::string("Allocation error in ") + allocator_ + "\n", 1);
    return false;
  }
  buffer = true_buffer;
  true_buffend = buffer + total - 1;
  file.create(name, owner_);
  return true;
}

template <class Unit>
void spill_list<Unit>::initialize() {
  end_saved = 0;
  written_flag = 0;
  eof_flag = 0;
  bptr = data;
  file.rewind_for_writing();
  direction = 0;
}

template <class Unit>
void spill_list<Unit>::rewind() {
  bptr = data;
  eof_flag = 0;
  if (!written_flag) return;
  file.seek(0);
  const int n = file.read_next_block(data, bufsize);
  // n counts bytes while recend points at a unit: 48 bytes of 16-byte units give data + 2.
  if (n >= 0) recend = data + n / static_cast<int>(sizeof(Unit)) - 1;
}

template <class Unit>
void spill_list<Unit>::write_units(long n) {
  // An empty buffer puts no block on file and leaves written_flag as it is.
  if (n <= 0) return;
  file.write_block(data, static_cast<int>(n * static_cast<long>(sizeof(Unit))));
  written_flag = 1;
  bptr = data;
}

template <class Unit>
bool spill_list<Unit>::read_block() {
  const int n = !written_flag           ? -1
                : direction == -1 ? file.read_previous_block(data, bufsize)
                                  : file.read_next_block(data, bufsize);
  if (n < 0) {
    // Nothing on file that way: whatever the list holds is in memory.
    eof_flag = direction == -1 ? -1 : 1;
    return false;
  }
  // bptr goes to the block's first unit in either direction; a backward reader must move it to the
  // end itself, as restore_end does with set_recend.
  bptr = data;
  // The last whole unit read.
  recend = data + n / static_cast<int>(sizeof(Unit)) - 1;
  return true;
}

template <class Unit>
void spill_list<Unit>::save_end() {
  if (!written_flag || end_saved) return;
  write_units(bptr - data);
  end_saved = 1;
}

template <class Unit>
void spill_list<Unit>::restore_end() {
  if (!written_flag || !end_saved) return;
  file.seek(file.end_of_blocks());
  // read_block follows direction, so the list must already be set backward: forward, the position
  // is at the end of the blocks and nothing would be read.
  if (read_block()) set_recend();
}

template <class Unit>
void spill_list<Unit>::write(int n) {
  const long room = (buffend - data + 1) * static_cast<long>(sizeof(Unit));
  if (n < 0 || n > room) {
    ad_fatal("Error -- " + std::to_string(n) + " bytes asked to be written from a list buffer of " +
                 std::to_string(room) + " data bytes\n",
             1);
    return;
  }
  file.write_bytes(data, n);
}

template <class Unit>
bool spill_list<Unit>::room_by_writing(int n) {
  if (df1b2variable::passnumber == 2 && !noreadflag) {
    read_block();
    return false;
  }
  // buffend is the last data unit itself, hence the + 1: a data area of 100 units takes n = 100
  // and refuses 101.
  if (n <= buffend - data + 1) return true;
  ad_fatal_stdout("Need to increase buffsize in list\n", 1);
  return false;
}

template <class Unit>
void spill_list<Unit>::outside_buffer() {
  ad_fatal(" Trying to write outside list buffer\n", 1);
}

template <class Unit>
void spill_list<Unit>::sanity_error() const {
  ad_fatal(std::string(" Sanity error in ") + owner_ + "::operator -= (int)\n", 1);
}

// The member functions are defined in this file only, so a further Unit type needs its own line
// here or its users fail to link.
template class spill_list<char>;
template class spill_list<fixed_list_entry>;
template class spill_list<int>;
