// The spill and reload paths of the derivative-information stack, its file
// handling, and the engine's stack DF_FILE. Pushes and pops that stay inside
// the buffer are inline in the header; only whole blocks touch the file.
#include "engine/derivative_info_stack.hpp"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <new>
#include <iostream>
#include <unistd.h>

#include "cmdline/ad_comm_base.hpp"
#include "cmdline/option_match.hpp"
#include "engine/exit_hooks.hpp"
#include "engine/file_transfer.hpp"
#include "engine/temp_file.hpp"

namespace {

// Bytes at the end of a block outside the payload; the trailer holding the
// payload length sits in the four bytes after buff_end.
constexpr unsigned long block_reserve = 6;

}  // namespace

lifo_file_buffer::lifo_file_buffer(unsigned long n, const std::string& file_name,
                                   temp_file_mode mode, const char* owner, bool clear,
                                   std::size_t memory_limit)
    : buff(nullptr),
      buff_end(0),
      buff_size(0),
      offset(0),
      toffset(0),
      cmpdif_file_name(file_name),
      file_ptr(-1),
      owner_(owner) {
  // A buffer too small for the trailer is widened to just hold it, so that
  // every push reports the size it needs instead of writing past the end.
  if (n < block_reserve) n = block_reserve;
  if (n <= UINT_MAX) buff = new (std::nothrow) char[n];
  if (buff == nullptr) {
    ad_fatal(std::string("Error trying to allocate memory for ") + owner + " buffer\n", 1);
    return;
  }
  if (clear) std::memset(buff, 0, n);
  own_ = buff;
  buff_size = static_cast<unsigned int>(n);
  buff_end = push_end_ = static_cast<unsigned int>(n - block_reserve);

  file_ptr = create_temp_file(cmpdif_file_name, mode);
  if (file_ptr < 0) {
    temp_file_fatal("Error opening temporary gradient file", cmpdif_file_name, errno);
  }
  file_ptr = store_.keep_in_memory(file_ptr, memory_limit, buff_size, "cmpdiff");
}

lifo_file_buffer::~lifo_file_buffer() {
  delete[] own_;
  delete[] reload_;
  buff = own_ = reload_ = nullptr;
  buff_end = 0;
  store_.release();
  for (int fd : {file_ptr, store_.file_descriptor()}) {
    if (fd >= 0 && close_temp_file(fd) != 0) std::cerr << "Error closing file " << cmpdif_file_name << "\n";
  }
}

void lifo_file_buffer::resume_in_own_buffer() {
  std::memcpy(own_, buff, offset);
  buff = own_;
  push_end_ = buff_end;
}

bool lifo_file_buffer::start_new_block(std::size_t n) {
  if (push_end_ == 0) {
    resume_in_own_buffer();
    if (toffset + n <= buff_end) {
      toffset += static_cast<unsigned int>(n);
      return true;
    }
  }
  if (n > buff_end) {
    ad_fatal("Need to increase gradient_structure::CMPDIF_BUFFER_SIZE to at least" +
                 std::to_string(toffset + n + block_reserve) + "\n",
             1);
    return false;
  }
  write_cmpdif_stack_buffer();
  toffset = static_cast<unsigned int>(n);
  offset = 0;
  return true;
}

bool lifo_file_buffer::reload_previous_block(std::size_t n) {
  long pos = static_cast<long>(::lseek(file_ptr, -static_cast<off_t>(buff_size), SEEK_CUR));
  read_cmpdif_stack_buffer(pos);
  // Pops that mirror the pushes always find the item whole in the block; a
  // larger pop would read outside the buffer, so it fails like an empty stack.
  if (offset < n) {
    ad_fatal(std::string("Error rewinding file in ") + owner_ + ":fread\n", 1);
    return false;
  }
  offset -= static_cast<unsigned int>(n);
  toffset = offset;
  return true;
}

void lifo_file_buffer::write_cmpdif_stack_buffer() {
  if (push_end_ == 0) resume_in_own_buffer();
  std::memcpy(buff + buff_end + 1, fourb, sizeof fourb);
  const off_t at = ::lseek(file_ptr, 0, SEEK_CUR);
  const ssize_t written =
      filled_in_file() ? static_cast<ssize_t>(buff_size) : store_.write_at(file_ptr, buff, buff_size, at);
  if (written > 0) ::lseek(file_ptr, at + written, SEEK_SET);
  if (written < static_cast<ssize_t>(buff_size)) {
    ad_fatal("End of file trying to write to file " + cmpdif_file_name +
                 "\nThere is probably no more room on the TMP1 (if defined) device\n"
                 "If possible set TMP1 environment string to a device with more room\n",
             1);
    return;
  }
  place_next_block();
}

void lifo_file_buffer::place_next_block() {
  const off_t at = ::lseek(file_ptr, 0, SEEK_CUR);
  void* block = store_.writable_view(file_ptr, at, buff_size);
  buff = block ? static_cast<char*>(block) : own_;
  push_end_ = buff_end;
}

void lifo_file_buffer::restart() {
  offset = toffset = 0;
  ::lseek(file_ptr, 0, SEEK_SET);
  buff = own_;
  push_end_ = buff_end;
}

void lifo_file_buffer::read_cmpdif_stack_buffer(long& pos) {
  if (pos == -1) {
    ad_fatal(std::string("Error rewinding file in ") + owner_ + ":fread\n", 1);
    return;
  }
  // The file's offset stays at the block's start, where the caller moved it.
  // Nothing is pushed into a block read back: pushes first move the top into
  // the own buffer, which holds the newest values popped in place, so a
  // block the mapping does not hold goes to a buffer of its own.
  push_end_ = 0;
  if (const void* block = store_.view(file_ptr, pos, buff_size)) {
    buff = static_cast<char*>(const_cast<void*>(block));
  } else {
    if (!reload_) reload_ = new (std::nothrow) char[buff_size];
    if (!reload_) {
      ad_fatal(std::string("Error trying to allocate memory for ") + owner_ + " buffer\n", 1);
      return;
    }
    buff = reload_;
    if (store_.read_at(file_ptr, buff, buff_size, pos) < static_cast<ssize_t>(buff_size)) {
      ad_fatal("End of file trying to read " + cmpdif_file_name + "\n", 1);
      return;
    }
  }
  std::memcpy(fourb, buff + buff_end + 1, sizeof fourb);
}

DF_FILE::DF_FILE(unsigned long n)
    : lifo_file_buffer(n, temp_file_name("ADTMP1", "cmpdiff"), temp_file_mode::exclusive, "DF_FILE",
                       true, gradient_structure::SPILL_MEMORY_LIMITS.derivative_info_bytes) {}

DF_FILE::~DF_FILE() {
  if (ad_comm_base::global_logfile && option_match(ad_comm_base::argc, ad_comm_base::argv, "-fsize") > -1) {
    // The size counts the blocks kept in memory.
    *ad_comm_base::global_logfile << "size of file " << cmpdif_file_name << " = " << spilled_bytes() << "\n";
  }
}
