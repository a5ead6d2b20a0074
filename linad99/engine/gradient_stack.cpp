// Construction, spilling, read-back and destruction of the gradient stack.
// Blocks are always written from the start of the window with the same window
// length, so a block read back lands exactly where its entries were recorded;
// a replay runs a block the file's mapping holds where it lies in the mapping.
// A window recorded in the mapping sits at the file position where the
// buffer's window would be written, so the file positions, the blocks and the
// replay are the same whichever way a window was recorded.
#include "engine/gradient_stack.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "cmdline/ad_comm_base.hpp"
#include "cmdline/option_match.hpp"
#include "engine/default_evaluations.hpp"
#include "engine/temp_file.hpp"

namespace {

// Entries above which the first spill keeps the oldest part of the buffer
// resident, and the window it spills from then on.
constexpr long resident_threshold = 10000;
constexpr long spill_window = 5000;

// Entries of every block a buffer of that many entries spills.
long block_entries(long buffer_entries) {
  return buffer_entries > resident_threshold ? spill_window : buffer_entries;
}

const char* const third_file_message =
    "Attempted to open a third gradient file -- There is\n"
    "probably no more room on the TMP1 (if defined) device\n"
    "if possible set TMP1 environment string to a device with more room\n";

// The sweep reads the recording downwards, one entry after another, mostly
// from memory that the recording left out of cache; the processor's own
// prefetching stops at page boundaries, so the replay asks for the entries
// a few kilobytes below the one it runs (the address is never dereferenced
// and may lie below the block).
constexpr std::uintptr_t prefetch_distance = 3072;

inline void prefetch_below(const grad_stack_entry* e) {
  __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(e) - prefetch_distance));
}

long file_size(const std::string& name) {
  struct stat st;
  return ::stat(name.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0L;
}

}  // namespace

void KLUDGEX(void*) {}
void test_the_pointer() {}

grad_stack::grad_stack() {
  gradient_structure::TOTAL_BYTES = 0;
  gradient_structure::PREVIOUS_TOTAL_BYTES = 0;
  true_length = length = gradient_structure::GRADSTACK_BUFFER_SIZE;
  true_ptr_first = new (std::nothrow) grad_stack_entry[true_length];
  if (!true_ptr_first) {
    ad_fatal("Memory allocation error in grad_stack constructor\n trying to allocate " +
                 std::to_string(true_length * sizeof(grad_stack_entry)) + " bytes\n",
             1);
  }
  test_the_pointer();
  ptr_first = ptr = true_ptr_first;
  ptr_last = ptr_first + length - 1;
  end_pos = end_pos1 = 0;
  gradfile_name1 = temp_file_name("ADTMP", "gradfil1");
  gradfile_name2 = temp_file_name("ADTMP1", "gradfil2");
  var_store_file_name = temp_file_name("ADTMP1", "varssave");
  create_gradfile();
  gradfile_name = gradfile_name1;
}

void grad_stack::create_gradfile() {
  _GRADFILE_PTR1 = create_temp_file(gradfile_name1);
  if (_GRADFILE_PTR1 == -1) {
    temp_file_fatal("Error opening temporary gradient file", gradfile_name1, errno);
  }
  _GRADFILE_PTR1 = store1_.keep_in_memory(
      _GRADFILE_PTR1, gradient_structure::SPILL_MEMORY_LIMITS.gradient_stack_bytes,
      static_cast<std::size_t>(block_entries(true_length)) * sizeof(grad_stack_entry), "gradfil1");
  for (auto [fd, name] : {std::pair<int*, const std::string*>{&_VARSSAV_PTR, &var_store_file_name},
                          {&_GRADFILE_PTR2, &gradfile_name2}}) {
    *fd = create_temp_file(*name);
    if (*fd == -1) {
      std::perror("Error opening temporary gradient file");
      ad_fatal("  Attempting to open " + *name + "\n", 1);
    }
  }
  _GRADFILE_PTR = _GRADFILE_PTR1;
}

grad_stack::~grad_stack() {
  if (option_match(ad_comm_base::argc, ad_comm_base::argv, "-fsize") >= 0 && ad_comm_base::global_logfile &&
      ad_comm_base::global_logfile->good()) {
    // The first file's size counts the blocks kept in memory.
    *ad_comm_base::global_logfile << "size of file " << gradfile_name1 << " = "
                                  << store1_.bytes_held(_GRADFILE_PTR1) << std::endl;
    for (const std::string* name : {&gradfile_name2, &var_store_file_name}) {
      *ad_comm_base::global_logfile << "size of file " << *name << " = " << file_size(*name)
                               << std::endl;
    }
  }
  // Only files this stack created are removed: a name that could not be
  // created exclusively belongs to someone else.
  for (auto [fd, name] : {std::pair<int, const std::string*>{_GRADFILE_PTR1, &gradfile_name1},
                          {store1_.file_descriptor(), &gradfile_name1},
                          {_GRADFILE_PTR2, &gradfile_name2},
                          {_VARSSAV_PTR, &var_store_file_name}}) {
    if (fd != -1 && close_temp_file(fd) != 0) std::cerr << "Error closing file " << *name << "\n";
  }
  delete[] true_ptr_first;
}

void grad_stack::set_gbuffer_pointers() {
  const long block = block_entries(length);
  ptr_first += length - block;
  length = block;
}

long grad_stack::write_window_at(off_t at) {
  const ssize_t written =
      current_store().write_at(_GRADFILE_PTR, ptr_first, static_cast<std::size_t>(window_bytes()), at);
  if (written > 0) ::lseek(_GRADFILE_PTR, at + written, SEEK_SET);
  return static_cast<long>(written);
}

void grad_stack::write_grad_stack_buffer() {
  const long nbytes = window_bytes();
  end_pos = ::lseek(_GRADFILE_PTR, 0, SEEK_CUR);
  if (window_in_file_) {
    ::lseek(_GRADFILE_PTR, end_pos + nbytes, SEEK_SET);
  } else {
    set_gbuffer_pointers();
    const long window = window_bytes();
    const long written = write_window_at(end_pos);
    if (written < window) {
      std::cerr << "Wrote " << written << " not " << window << std::endl;
      ::lseek(_GRADFILE_PTR, end_pos, SEEK_SET);
      end_pos1 = end_pos;
      increment_current_gradfile_ptr();
      write_window_to_second_file();
    }
  }
  gradient_structure::TOTAL_BYTES += window_bytes();
  place_next_window();
}

void grad_stack::place_next_window() {
  window_in_file_ = false;
  ptr_first = buffer_window();
  if (!buffer_only_) {
    const off_t at = ::lseek(_GRADFILE_PTR, 0, SEEK_CUR);
    if (void* block = current_store().writable_view(_GRADFILE_PTR, at, static_cast<std::size_t>(window_bytes()))) {
      ptr_first = static_cast<grad_stack_entry*>(block);
      window_in_file_ = true;
    }
  }
  ptr_last = ptr_first + length - 1;
  ptr = ptr_first;
}

void grad_stack::move_window_to_buffer() {
  grad_stack_entry* const window = buffer_window();
  std::memcpy(window, ptr_first, static_cast<std::size_t>(ptr - ptr_first) * sizeof(grad_stack_entry));
  ptr = window + (ptr - ptr_first);
  ptr_first = window;
  ptr_last = ptr_first + length - 1;
  window_in_file_ = false;
}

void grad_stack::record_in_buffer() {
  buffer_only_ = true;
  if (window_in_file_) move_window_to_buffer();
}

void grad_stack::restart_in_buffer() {
  ptr_first = ptr = true_ptr_first;
  length = true_length;
  ptr_last = ptr_first + length - 1;
  window_in_file_ = buffer_only_ = false;
}

void grad_stack::write_window_to_second_file() {
  const long nbytes = window_bytes();
  const long written = write_window_at(::lseek(_GRADFILE_PTR, 0, SEEK_CUR));
  if (written < nbytes) {
    std::perror("Error writing to temporary gradient stack file");
    std::cerr << "   File name: " << gradfile_name << "\n"
              << "   Attempting to write " << nbytes << " bytes; wrote " << written << ".\n";
    std::exit(1);
  }
}

void grad_stack::increment_current_gradfile_ptr() {
  if (_GRADFILE_PTR == _GRADFILE_PTR2) {
    ad_fatal(third_file_message, 1);
    return;
  }
  gradfile_name = gradfile_name2;
  _GRADFILE_PTR = _GRADFILE_PTR2;
}

int grad_stack::decrement_current_gradfile_ptr() {
  if (_GRADFILE_PTR == _GRADFILE_PTR1) return -1;
  gradfile_name = gradfile_name1;
  _GRADFILE_PTR = _GRADFILE_PTR1;
  return 0;
}

bool grad_stack::enter_previous_file(long& pos) {
  ::lseek(_GRADFILE_PTR, 0, SEEK_SET);
  // The first file holds no block when its very first spill found no room.
  if (decrement_current_gradfile_ptr() == -1 || end_pos1 == 0) return false;
  end_pos = end_pos1;
  pos = ::lseek(_GRADFILE_PTR, end_pos, SEEK_SET);
  if (pos >= 0) pos = ::lseek(_GRADFILE_PTR, -window_bytes(), SEEK_CUR);
  if (pos < 0) {
    ad_fatal("Error positioning temporary gradient file " + gradfile_name + " after open.\n", 1);
  }
  return true;
}

void grad_stack::read_window(long pos) {
  const long nbytes = window_bytes();
  // Read at pos, which leaves the file's offset at the block's start.
  const long nread = static_cast<long>(
      current_store().read_at(_GRADFILE_PTR, ptr_first, static_cast<std::size_t>(nbytes), pos));
  if (nread < nbytes) {
    // Replaying stale entries would give a wrong gradient reported as good.
    if (nread < 0) {
      std::perror("IO error trying to read temporary gradient file\n");
    } else {
      std::perror("End of file encountered trying to read temporary gradient file\n");
      std::cerr << "Read " << nread << "bytes from temp. grad. file\n" << std::flush;
    }
    ad_exit(1);
  }
}

int grad_stack::enter_resident_entries() {
  if (ptr_first == true_ptr_first) return 0;
  ptr_first = true_ptr_first;
  length = true_length;
  return 1;
}

int grad_stack::read_grad_stack_buffer(long& pos) {
  if (pos < 0 && !enter_previous_file(pos)) return enter_resident_entries();
  read_window(pos);
  ptr = ptr_first + length - 1;
  return 1;
}

int grad_stack::step_to_previous_block() {
  const long nbytes = window_bytes();
  long pos = ::lseek(_GRADFILE_PTR, -nbytes, SEEK_CUR);
  if (pos < 0 && !enter_previous_file(pos)) {
    // The entries resident below the window, or a window that was the whole
    // buffer, were the last to run.
    if (ptr_first == true_ptr_first) return 0;
    ptr_first = buffer_window();
    ptr = ptr_first - 1;
    return enter_resident_entries();
  }
  if (const void* block = current_store().view(_GRADFILE_PTR, pos, static_cast<std::size_t>(nbytes))) {
    ptr_first = static_cast<grad_stack_entry*>(const_cast<void*>(block));
  } else {
    ptr_first = buffer_window();
    read_window(pos);
  }
  ptr = ptr_first + length - 1;
  return 1;
}

namespace {
// The stop of a full replay: a routine no entry names.
void no_stop() {}

// Whether the sweep runs f in place rather than calling it: tried once on
// an entry of scratch slots, so that the list of such routines stays in one
// place.
bool runs_in_place(void (*f)()) {
  double slots[3] = {0.0, 0.0, 0.0};
  grad_stack_entry probe{f, &slots[0], &slots[1], 0.0, &slots[2], 0.0};
  return run_default_entry(probe);
}
}  // namespace

bool grad_stack::replay_down_to(void (*start)()) {
  void (*const stop)() = start ? start : no_stop;
  // The stop is looked for among the entries called through their pointer
  // alone, unless it is itself one of the routines run in place.
  return runs_in_place(stop) ? replay_until<true>(stop) : replay_until<false>(stop);
}

template <bool stop_runs_in_place>
bool grad_stack::replay_until(void (*stop)()) {
  // A window recorded in the mapping is replayed there like any block the
  // mapping holds; whatever is recorded after a stopped replay goes into the
  // buffer's window.
  window_in_file_ = false;
  ptr_last = buffer_window() + length - 1;
  for (;;) {
    // The cursor stays in a register through the in-place routines; ptr is
    // published only for a routine called through its pointer, which reads
    // its entry there and may move ptr down onto a lower half, and ptr_first
    // too when that half is the newest entry of the block below.
    grad_stack_entry* e = ptr;
    for (grad_stack_entry* first = ptr_first; e >= first; --e) {
      prefetch_below(e);
      void (*const f)() = e->func;
      if (!(stop_runs_in_place && f == stop) && run_default_entry(*e)) continue;
      ptr = e;
      if (f == stop) {
        keep_block_in_window();
        return true;
      }
      f();
      e = ptr;
      first = ptr_first;
    }
    ptr = e;
    if (!step_to_previous_block()) break;
  }
  ptr = ptr_first;
  buffer_only_ = false;
  return false;
}

void grad_stack::replay() { replay_down_to(nullptr); }

void grad_stack::keep_block_in_window() {
  if (ptr_first == buffer_window() || ptr_first == true_ptr_first) return;
  move_window_to_buffer();
}
