// The entry lists of the second-order tape: fixed_smartlist holds one entry
// per record (its byte count and its reader), fixed_smartlist2 the byte count
// of each block a replay pass saves. Writers fill the entry at bptr and then
// step on with ++, which writes a full buffer out as one block; readers step
// with ++ and --, which read the next or previous block at a buffer's end.
//
// Buffer of nentries + 2 entries: entry 0 a front guard (5678), the data
// entries from data to buffend, a rear guard (9999) in the last entry.
#pragma once

#include <vector>

#include "tape/spill_list.hpp"

// A record's entry: its byte count on the byte list and the routine that
// replays it.
struct fixed_list_entry {
  int nbytes;
  void (*reader)();
};

extern template class spill_list<fixed_list_entry>;

template <class Entry>
class entry_list : public spill_list<Entry> {
  using base = spill_list<Entry>;

 public:
  int nentries = 0;

  // Lays out a buffer of bufsize bytes (at least one data entry) and creates
  // the spill file named after name; the list starts empty, going forward.
  void allocate(unsigned int bufsize, const adstring& name);

  // Steps on one entry; from the last entry of the buffer the buffer is
  // written out (or, in a forward replay, the next block read) and bptr is
  // back at data.
  entry_list& operator++() {
    if (this->bptr == this->buffend) {
      next_block();
    } else {
      ++this->bptr;
    }
    return *this;
  }
  // Steps back one entry; from data the previous block is read and bptr is
  // its last entry (at the file's start the list stays where it is).
  entry_list& operator--() {
    if (this->bptr > this->data) {
      --this->bptr;
    } else {
      previous_block();
    }
    return *this;
  }

  // Moves on n entries when they fit; otherwise makes room for them without
  // moving: in a forward replay by reading the next block, else by writing
  // the buffer out (a request larger than the data area ends the run).
  entry_list& operator+=(int n) {
    if (this->bptr + n - 1 <= this->buffend) {
      this->bptr += n;
    } else if (this->room_by_writing(n)) {
      write_buffer();
    }
    return *this;
  }

  // Writes the entries up to and including bptr as one block.
  void write_buffer() { write_entries(this->bptr - this->data + 1); }
  // Writes the entries before bptr as one block.
  void write_buffer_one_less() { write_entries(this->bptr - this->data); }

  // A diagnostic: prints the number of bytes the blocks on file take, then
  // reads every block from the file's start, in order, into one area of
  // 50000 bytes, and returns the entries it holds. The list's position in
  // its file is kept. Blocks that do not fit in the area end the run.
  std::vector<Entry> read_file();

 protected:
  // spare: data entries left unused at the end; name: the class, for messages.
  entry_list(int spare, const char* name) : base(name, name), spare_(spare) {}

 private:
  [[gnu::noinline]] void next_block();
  [[gnu::noinline]] void previous_block();
  void write_entries(long n);

  int spare_;
};

class fixed_smartlist : public entry_list<fixed_list_entry> {
 public:
  fixed_smartlist() : entry_list(1, "fixed_smartlist") {}
  fixed_smartlist(unsigned int bufsize, const adstring& name) : fixed_smartlist() { allocate(bufsize, name); }
  // Empties the buffer and starts the file anew.
  void reset();
};

class fixed_smartlist2 : public entry_list<int> {
 public:
  fixed_smartlist2() : entry_list(0, "fixed_smartlist2") {}
  fixed_smartlist2(unsigned int bufsize, const adstring& name) : fixed_smartlist2() { allocate(bufsize, name); }
  // Empties the buffer.
  void reset() { bptr = data; }
};

extern template class entry_list<fixed_list_entry>;
extern template class entry_list<int>;

// Appends n entries from src at bptr: " Trying to write outside list buffer"
// when they pass the data area's end.
template <class Entry>
void memcpy(entry_list<Entry>& list, const void* src, int n) {
  list.put(src, n);
}
// Copies n entries at bptr to dst and moves past them, with the same check.
template <class Entry>
void memcpy(void* dst, entry_list<Entry>& list, int n) {
  list.get(dst, n);
}
