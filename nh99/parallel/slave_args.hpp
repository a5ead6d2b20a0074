// The argument list for starting a slave program: slot 0 holds the number of
// the next free slot as decimal text, slots 1.. the arguments appended so
// far. Appending beyond capacity - 1 slots ends the run.
#pragma once

class adpvm_slave_args {
 public:
  char** slots;
  int capacity;
  int next_slot;

  // capacity slots, all empty but slot 0, which reads "1".
  explicit adpvm_slave_args(int capacity);
  ~adpvm_slave_args();
  adpvm_slave_args(const adpvm_slave_args&) = delete;
  adpvm_slave_args& operator=(const adpvm_slave_args&) = delete;

  operator char**() { return slots; }
  int get_num_args() const { return capacity; }
  // Removes the last argument (nothing when next_slot < 1).
  adpvm_slave_args& operator--();

  // Writes next_slot as decimal text into slot 0.
  void write_count();
};

// Appends s (at most 1000 characters) in slot next_slot; with no slot left:
// "need to increase the number of slave args" and the exit hook with status 1.
void strcpy(const adpvm_slave_args& args, const char* s);

// Lower-cases s in place; nothing for a null pointer.
void strlwr(char* s);
