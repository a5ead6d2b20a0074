// Where one stack's spilled blocks lie. The first of them, up to a settable
// number of bytes, stay in anonymous memory: a memory file (memfd) that the
// stack positions, writes and reads as its spill file. The kernel never
// writes such pages out, so a recording that fills its blocks in place there
// costs the same whatever other processes write to disk; a file's shared
// mapping, by contrast, faults on every page the kernel wrote back once the
// machine's unwritten page cache passes the background-writeback threshold.
// Blocks past the memory part go to the named temporary file, at their
// position less the memory part's size, as every block did before. Each part
// is transferred through its own spill_mapping (engine/spill_mapping.hpp).
#pragma once

#include <cstddef>
#include <sys/types.h>

#include "engine/spill_mapping.hpp"

class spill_store {
 public:
  spill_store() = default;
  spill_store(const spill_store&) = delete;
  spill_store& operator=(const spill_store&) = delete;

  // Keeps the first blocks of the spill in a memory file named name (for the
  // system's listings only) of limit bytes rounded down to whole blocks, the
  // rest in file_fd's file. Returns the descriptor the stack is to use as
  // its spill file: the memory file's, or file_fd itself when the limit holds
  // no whole block or the system gives no memory file, and then every block
  // goes to the file.
  int keep_in_memory(int file_fd, std::size_t limit, std::size_t block, const char* name);

  // The transfers of spill_mapping, at positions of the stack's descriptor
  // fd; a short count or -1 means what it means there, whichever part
  // refused. A block that straddles the two parts is never handed out in
  // place: its views are null.
  ssize_t write_at(int fd, const void* data, std::size_t n, off_t offset);
  ssize_t read_at(int fd, void* data, std::size_t n, off_t offset);
  const void* view(int fd, off_t offset, std::size_t n);
  void* writable_view(int fd, off_t offset, std::size_t n);
  void release();

  // The named file's descriptor when the stack's descriptor is the memory
  // file (the stack closes both), else -1.
  int file_descriptor() const { return file_fd_; }
  // Bytes the spill holds: what fd holds plus what the named file holds.
  long long bytes_held(int fd) const;

 private:
  // Moves [offset, offset + n) with transfer(part, descriptor, first byte of
  // the piece, its length, its offset there), split at the memory part's end.
  template <class Transfer>
  ssize_t split(int fd, std::size_t n, off_t offset, Transfer transfer);
  // The part that holds all of [offset, offset + n), with fd and offset moved
  // to that part's file; false when the bytes straddle the two parts.
  bool part_of(int& fd, off_t& offset, std::size_t n, spill_mapping*& part);

  spill_mapping first_;  // the stack's descriptor: the memory file, or the named file alone
  spill_mapping rest_;   // the named file, past the memory part
  std::size_t memory_bytes_ = 0;
  int file_fd_ = -1;
};
