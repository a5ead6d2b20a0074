// The gradient stack: one entry per differentiable operation, in evaluation
// order, naming the derivative routine the reverse sweep calls and the slots
// and partial derivatives it uses. The newest entries live in a memory buffer;
// older ones spill in whole blocks, first to memory up to a limit, then to
// temporary files (engine/spill_store.hpp), and are read back from the top
// during the sweep. Once a recording has written its blocks, the next ones
// record their windows straight into the bytes the spill's mapping holds
// (engine/spill_mapping.hpp), so a spill moves nothing, and the sweep replays
// them there. Every recording operation pushes through the inline push family
// below, so a push is two tests, a few stores and an increment.
#pragma once

#include <string>

#include "engine/gradient_structure.hpp"
#include "engine/spill_store.hpp"

// A recorded operation. A null func marks the lower half of a two-entry record
// (three or four operands), which the upper half's routine consumes.
struct grad_stack_entry {
  void (*func)();
  double* dep_addr;
  double* ind_addr1;
  double mult1;
  double* ind_addr2;
  double mult2;
};

class grad_stack {
 public:
  grad_stack_entry* true_ptr_first;
  grad_stack_entry* ptr_first;
  grad_stack_entry* ptr_last;
  long length;
  long true_length;
  grad_stack_entry* ptr;
  int _GRADFILE_PTR = -1;
  int _GRADFILE_PTR1 = -1;
  int _GRADFILE_PTR2 = -1;
  int _VARSSAV_PTR = -1;
  std::string gradfile_name;
  std::string gradfile_name1;
  std::string gradfile_name2;
  std::string var_store_file_name;
  long end_pos;
  long end_pos1;

  grad_stack();
  ~grad_stack();
  grad_stack(const grad_stack&) = delete;
  grad_stack& operator=(const grad_stack&) = delete;

  // Routines that take everything they need from the derivative-information stack.
  void set_gradient_stack(void (*func)()) {
    push(func, nullptr, [](grad_stack_entry& e) {
      e.ind_addr2 = nullptr;
      e.mult2 = 0;
    });
  }
  void set_gradient_stack0(void (*func)(), double* dep_addr) {
    push(func, dep_addr, [](grad_stack_entry&) {});
  }
  void set_gradient_stack1(void (*func)(), double* dep_addr, double* ind_addr1) {
    push(func, dep_addr, [=](grad_stack_entry& e) { e.ind_addr1 = ind_addr1; });
  }
  void set_gradient_stack2(void (*func)(), double* dep_addr, double* ind_addr1, double mult1) {
    push(func, dep_addr, [=](grad_stack_entry& e) {
      e.ind_addr1 = ind_addr1;
      e.mult1 = mult1;
    });
  }
  void set_gradient_stack4(void (*func)(), double* dep_addr, double* ind_addr1,
                           double* ind_addr2) {
    push(func, dep_addr, [=](grad_stack_entry& e) {
      e.ind_addr1 = ind_addr1;
      e.ind_addr2 = ind_addr2;
    });
  }
  void set_gradient_stack(void (*func)(), double* dep_addr, double* ind_addr1,
                          double* ind_addr2) {
    set_gradient_stack4(func, dep_addr, ind_addr1, ind_addr2);
  }
  void set_gradient_stack(void (*func)(), double* dep_addr, double* ind_addr1, double mult1,
                          double* ind_addr2, double mult2) {
    push(func, dep_addr, [=](grad_stack_entry& e) {
      e.ind_addr1 = ind_addr1;
      e.mult1 = mult1;
      e.ind_addr2 = ind_addr2;
      e.mult2 = mult2;
    });
  }
  // Three operands: the lower half {null, d, x, a, y, b}, then {f, d, z, c, -, -}.
  // The upper half repeats the result's slot, so a sweep seeded on it seeds
  // the right result.
  void set_gradient_stack(void (*func)(), double* dep_addr, double* ind_addr1, double mult1,
                          double* ind_addr2, double mult2, double* ind_addr3, double mult3) {
    set_gradient_stack(nullptr, dep_addr, ind_addr1, mult1, ind_addr2, mult2);
    push(func, dep_addr, [=](grad_stack_entry& e) {
      e.ind_addr1 = ind_addr3;
      e.mult1 = mult3;
    });
  }
  // Four operands: the lower half {null, d, x, a, y, b}, then {f, d, z, c, w, e}.
  void set_gradient_stack(void (*func)(), double* dep_addr, double* ind_addr1, double mult1,
                          double* ind_addr2, double mult2, double* ind_addr3, double mult3,
                          double* ind_addr4, double mult4) {
    set_gradient_stack(nullptr, dep_addr, ind_addr1, mult1, ind_addr2, mult2);
    set_gradient_stack(func, dep_addr, ind_addr3, mult3, ind_addr4, mult4);
  }

  // Spills the current window to the current gradient file (a window recorded
  // in the file's mapping is there already) and places the next window: in
  // the mapping where the file already holds its bytes, else in the buffer.
  void write_grad_stack_buffer();
  // From now until the stack is next emptied, every window lies in the
  // buffer (the current one is moved there): a position saved now must find
  // its entries where they were recorded when its block is read back.
  void record_in_buffer();
  // Empties the stack: the whole buffer its window, recording in the buffer.
  void restart_in_buffer();
  // Reads the block at pos (the position the caller moved the current file
  // to; negative past the file's start) back into the window, leaving the
  // file at the block's start; 1 while there is more to replay, 0 once the
  // bottom of the stack has been reached.
  int read_grad_stack_buffer(long& pos);
  // The window rule alone: a buffer above 10000 entries keeps its oldest
  // entries resident and spills only a window of its newest 5000.
  void set_gbuffer_pointers();
  // Calls the routine of every entry from the newest down to the oldest: the
  // window, then the blocks of the second file and of the first from their
  // ends, then the entries resident below the window. Starts with ptr on the
  // newest entry; a routine may move ptr itself to consume a lower half.
  // Leaves the stack empty, its window the whole buffer.
  void replay();
  // During a replay, once ptr has run below the first entry of the window:
  // moves on to the block below (the previous block on file, or the entries
  // resident below the window) and leaves ptr on its newest entry; 0 once
  // the bottom of the stack has been reached. A block the mapping of its file
  // holds is replayed where it lies in the mapping, so ptr_first then points
  // there; any other is read back into the window.
  int step_to_previous_block();
  // The same replay stopped at the newest entry whose routine is start, which
  // is not called: ptr is left on that entry, so the next push takes its
  // place, and the window and file position are those of its block. True
  // when such an entry was found; otherwise (always for a null start)
  // everything was replayed as above.
  bool replay_down_to(void (*start)());
  // Recording goes on from where a stopped replay left ptr, in the window: a
  // block replayed where it lies in its file's mapping is copied back into
  // the buffer's window first.
  void keep_block_in_window();
  void increment_current_gradfile_ptr();
  int decrement_current_gradfile_ptr();
  int& gradfile_handle() { return _GRADFILE_PTR; }
  const char* get_gradfile_name() const { return gradfile_name.c_str(); }
  void create_gradfile();

  // Bytes of one block of the current window.
  long window_bytes() const { return length * static_cast<long>(sizeof(grad_stack_entry)); }

 private:
  // Writes the window at offset at of the current gradient file (its offset)
  // and moves the offset past what was written, as a write call does;
  // returns the count written, or -1 when the write failed.
  long write_window_at(off_t at);
  spill_store& current_store() { return _GRADFILE_PTR == _GRADFILE_PTR2 ? store2_ : store1_; }
  // Where the window lies in the buffer: its newest part, once it spills.
  grad_stack_entry* buffer_window() const { return true_ptr_first + (true_length - length); }
  // Puts the next window at the current file position, as above.
  void place_next_window();
  // Moves the entries of a block that lies in the mapping, up to ptr, into the
  // buffer's window and records on there.
  void move_window_to_buffer();
  // Moves pos, negative past the current file's start, onto the last block of
  // the first file when the current one is the second; false when no block
  // is left on file. The current file is left at its start either way.
  bool enter_previous_file(long& pos);
  // Reads the block at pos into the window, ending the run when it cannot.
  void read_window(long pos);
  // Past the last block on file: the window back in the buffer, and the
  // entries resident below it next; 0 when there are none.
  int enter_resident_entries();

  // The first file's blocks up to the memory limit lie in memory, and
  // _GRADFILE_PTR1 is then the memory file's; the second file is a file only.
  spill_store store1_, store2_;
  bool window_in_file_ = false;         // the window is recorded in the file's mapping
  bool buffer_only_ = false;            // record_in_buffer holds until the stack is emptied

  // Fills the next entry with func, dep_addr and what fill stores, after
  // spilling the window when it is full; nothing while recording is off.
  template <class Fill>
  void push(void (*func)(), double* dep_addr, Fill fill) {
    if (gradient_structure::no_derivatives) return;
    if (ptr > ptr_last) write_grad_stack_buffer();
    grad_stack_entry& e = *ptr++;
    e.func = func;
    e.dep_addr = dep_addr;
    fill(e);
  }
  void write_window_to_second_file();
  // replay_down_to with its stop routine resolved; the stop is compared with
  // every entry only when it is one the sweep would otherwise run in place.
  template <bool stop_runs_in_place>
  bool replay_until(void (*stop)());
};

// Hooks for memory debugging; they do nothing.
void KLUDGEX(void*);
void test_the_pointer();
