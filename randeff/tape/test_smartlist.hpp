// The byte list of the second-order tape: it holds the records themselves and
// the blocks the replay passes save for each other. Recording fills its
// buffer and writes each full buffer out as one block; the replay passes read
// the blocks back forwards or backwards, one at a time. Writers ask for room
// for a whole record before writing it, and a forward reader asks for the
// same room before reading, so no record is ever split between two blocks.
//
// Buffer: a front guard (the double 5678.9), the data area of bufsize - 8
// bytes from data to buffend, 8 unused bytes, a rear guard (9876.5).
#pragma once

#include "tape/spill_list.hpp"

class test_smartlist : public spill_list<char> {
 public:
  test_smartlist() : spill_list("test_smartlist", "df1b2_gradlist") {}
  test_smartlist(unsigned int bufsize, const adstring& name) : test_smartlist() { allocate(bufsize, name); }

  // Lays out a buffer of bufsize bytes and creates the spill file named
  // after name; the list starts empty, going forward.
  void allocate(unsigned int bufsize, const adstring& name);
  // Empties the buffer; the file position stays.
  void reset();

  // Makes room for n more bytes at bptr: in a forward replay (pass 2, unless
  // noreadflag) by reading the next block, otherwise by writing the buffer
  // out. A record larger than the data area ends the run.
  void check_buffer_size(int n) {
    if (bptr + n - 1 > buffend) make_room(n);
  }
  // Moves on n bytes when they fit, else makes room as check_buffer_size does.
  test_smartlist& operator+=(int n);
  // Steps back n bytes, reading the previous block when at the buffer's start.
  test_smartlist& operator-=(int n) {
    if (bptr - n >= data) {
      bptr -= n;
    } else {
      step_back_into_previous_block(n);
    }
    return *this;
  }
  // Writes the bytes before bptr as one block.
  void write_buffer() { write_units(bptr - data); }

 private:
  [[gnu::noinline]] void make_room(int n);
  [[gnu::noinline]] void step_back_into_previous_block(int n);
};

// Appends n bytes from src at bptr: " Trying to write outside list buffer"
// when they pass the data area's end. Inline, so that the fixed-size fields
// of a record are copied by a few moves rather than a library call.
inline void memcpy(test_smartlist& list, const void* src, int n) { list.put(src, n); }
// Copies n bytes at bptr to dst and moves past them, with the same check.
inline void memcpy(void* dst, test_smartlist& list, int n) { list.get(dst, n); }
