// The buffer sizes of the main and local tapes, and the main tape itself,
// which exists as f1b2gradlist before the first recorded operation: the
// first record made while no tape is current creates it. Tests shrink the
// sizes to make the tape spill to its files.
#pragma once

class df1b2_gradlist;

// The buffer sizes in bytes of a tape's six lists.
struct df1b2_tape_sizes {
  unsigned int list;
  unsigned int nlist;
  unsigned int list2;
  unsigned int nlist2;
  unsigned int list3;
  unsigned int nlist3;
};

// The sizes a tape of that kind is made with from now on; a tape that exists
// keeps its own.
void set_main_tape_sizes(const df1b2_tape_sizes& sizes);
void set_local_tape_sizes(const df1b2_tape_sizes& sizes);
const df1b2_tape_sizes& main_tape_sizes();
const df1b2_tape_sizes& local_tape_sizes();
// The sizes both start with.
df1b2_tape_sizes default_main_tape_sizes();
df1b2_tape_sizes default_local_tape_sizes();

// Makes a new main tape ("f1b2list1") with the main sizes and makes it
// current, deleting the main tape there was.
df1b2_gradlist* create_main_tape();
// Deletes the main tape (its files go with it); f1b2gradlist and
// globalf1b2gradlist no longer point at it.
void delete_main_tape();

extern df1b2_gradlist* f1b2gradlist;

// The tape to record to: the current one, or a new main tape.
inline df1b2_gradlist& recording_tape() {
  if (f1b2gradlist == nullptr) create_main_tape();
  return *f1b2gradlist;
}
