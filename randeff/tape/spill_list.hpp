// What the tape's three kinds of list share: a memory buffer of units (bytes
// or entries) between two guards, a spill file that takes a full buffer as
// one block, and the reading of blocks back forwards or backwards. The byte
// list (test_smartlist.hpp) and the entry lists (fixed_smartlist.hpp) add how
// they are written and stepped through.
#pragma once

#include <cstddef>
#include <cstring>

#include "strings/adstring.hpp"
#include "tape/spill_file.hpp"

template <class Unit>
class spill_list {
 public:
  int direction = 0;     // 0 forward, -1 backward
  int written_flag = 0;  // 1 once a block has gone to the file
  int noreadflag = 0;    // set: a full buffer in pass 2 is written, not read
  int eof_flag = 0;      // a read found nothing on file: -1 backward, 1 forward
  int end_saved = 0;     // 1 once save_end wrote the last partial buffer
  Unit* true_buffer = nullptr;
  Unit* buffer = nullptr;
  Unit* true_buffend = nullptr;  // the last unit of the allocation
  Unit* recend = nullptr;        // the last unit of the block most recently read
  Unit* data = nullptr;          // the first data unit
  Unit* buffend = nullptr;       // the last data unit
  Unit* bptr = nullptr;          // current position
  Unit* sbptr = nullptr;         // saved position
  unsigned int bufsize = 0;      // in bytes, as given at allocation
  // Knows the offset just past the last block written.
  spill_file file;

  spill_list(const spill_list&) = delete;
  spill_list& operator=(const spill_list&) = delete;

  // Empties the list for a new recording: the file is written from its start.
  void initialize();
  // Back to the first unit: the first block is read when the list spilled.
  void rewind();
  // Reads the next block in the list's direction.
  void read_buffer() { read_block(); }
  // At the end of writing: the units before bptr go out as the last block,
  // if the list spilled (otherwise everything is still in memory).
  void save_end();
  // Before a backward pass: the last block back in the buffer, bptr after it.
  void restore_end();

  void saveposition() { sbptr = bptr; }
  void restoreposition() { bptr = sbptr; }
  void restoreposition(int n) { bptr = sbptr + n; }
  void set_recend() { bptr = recend + 1; }
  int eof() const { return eof_flag; }
  int written() const { return written_flag; }
  int get_noreadflag() const { return noreadflag; }
  void set_noreadflag(int n) { noreadflag = n; }
  void set_forward() { direction = 0; }
  void set_backword() { direction = -1; }
  void set_reverse() { direction = -1; }
  double report_usage() const { return static_cast<double>(bptr - data) / static_cast<double>(buffend - data); }
  // Reserves n units at the end of the data area.
  void add_buffer_fringe(int n) { buffend -= n; }

  // Writes n bytes from data to the file as they are, without a block's framing.
  void write(int n);

  // Appends n units from src at bptr; n units that pass the data area's end
  // are reported (" Trying to write outside list buffer") and not copied.
  void put(const void* src, int n) {
    if (bptr + n - 1 > buffend) {
      outside_buffer();
      return;
    }
    std::memcpy(bptr, src, static_cast<std::size_t>(n) * sizeof(Unit));
    bptr += n;
  }
  // Moves past n units and returns where they start, checked as put is (and
  // left where it is when they do not fit).
  Unit* take(int n) {
    Unit* const at = bptr;
    if (bptr + n - 1 > buffend) {
      outside_buffer();
      return at;
    }
    bptr += n;
    return at;
  }
  // Copies the n units at bptr to dst and moves past them, checked as put is.
  void get(void* dst, int n) {
    const Unit* const src = take(n);
    // An overrun was reported and nothing was taken.
    if (bptr != src + n) return;
    std::memcpy(dst, src, static_cast<std::size_t>(n) * sizeof(Unit));
  }

 protected:
  // owner: the class's name, for messages; allocator: the name the
  // allocation error gives.
  spill_list(const char* owner, const char* allocator) : owner_(owner), allocator_(allocator) {}
  ~spill_list() { release(); }

  // A new allocation of total units, bufsize recorded, the flags cleared and
  // the spill file created after name; the caller lays out the guards and
  // the data area. False when the memory cannot be had.
  bool allocate_units(std::size_t total, unsigned int size, const adstring& name);
  // Writes the n units from data as one block; bptr back at data.
  void write_units(long n);
  // Reads the next block in the list's direction; false (eof_flag set) when
  // the file holds none.
  bool read_block();
  // " Sanity error in <owner>::operator -= (int)" and the exit hook.
  void sanity_error() const;
  // What making room for n more units comes to when they do not fit: in a
  // forward replay (pass 2, unless noreadflag) the next block is read and
  // false returned; otherwise true, for the caller to write the buffer out,
  // when n units fit in the empty data area, else "Need to increase buffsize
  // in list" ends the run.
  bool room_by_writing(int n);

 private:
  void release();
  [[gnu::cold, gnu::noinline]] static void outside_buffer();

  const char* owner_;
  const char* allocator_;
};

extern template class spill_list<char>;
extern template class spill_list<int>;
