// Whole-block transfers between a stack's buffer and its spill file. Every
// recording writes its spill file over from the start, so after the first one
// the blocks land on bytes the file already holds; those are copied through a
// shared mapping of the file, which costs a memory copy where a write or read
// call costs about twice that in the kernel's per-page work, or are filled and
// read by the stacks where they lie in the mapping (view, writable_view),
// which costs nothing beyond the stores and loads themselves. The file stays
// what holds the spilled recording: the mapped pages are its page cache, and
// the system writes them out and reads them back as it needs the memory.
// Bytes beyond what the file holds go through pwrite, so that a full device
// or a size limit shows as a short write, exactly as without the mapping. The
// mapping is used only on file systems that overwrite a file's blocks in
// place (ext2/3/4, XFS, tmpfs): on one that writes every change to new blocks
// a store into a mapped page could meet a full device with no way to report
// it, so there every transfer is a pwrite or a pread.
#pragma once

#include <cstddef>
#include <sys/types.h>

class spill_mapping {
 public:
  spill_mapping() = default;
  ~spill_mapping();
  spill_mapping(const spill_mapping&) = delete;
  spill_mapping& operator=(const spill_mapping&) = delete;

  // Writes n bytes at offset of the file fd; returns how many were written,
  // fewer than n only when the file could not grow (a full device, a size
  // limit), or -1 (errno set) when the write failed at once. The
  // descriptor's offset is left alone.
  ssize_t write_at(int fd, const void* data, std::size_t n, off_t offset);
  // Reads n bytes at offset; returns how many were read, fewer than n only at
  // the end of the file, or -1 (errno set) when the read failed at once.
  ssize_t read_at(int fd, void* data, std::size_t n, off_t offset);
  // Where the n bytes at offset of fd's file lie in the mapping, to be read
  // in place until the next write; null when they are not mapped (read_at
  // then reads them, or reports why it cannot).
  const void* view(int fd, off_t offset, std::size_t n);
  // The same bytes to be written in place, as write_at would write them;
  // null when write_at would have to extend the file. The mapping stays
  // where it is until the file grows or another file is transferred.
  void* writable_view(int fd, off_t offset, std::size_t n);
  // Unmaps and forgets the file; the next transfer starts anew.
  void release();
  // True when fd's file system overwrites a file's blocks in place, so that
  // blocks the file holds are transferred through the mapping.
  static bool overwrites_in_place(int fd);

 private:
  enum class turn { none, writing, reading };

  // Checks the file in hand whenever the transfers turn from writing to
  // reading or back (a sweep after a recording, a recording after a sweep):
  // that fd is still that file, open for reading and writing, and still
  // holds what was written. Another descriptor put in fd's place or a file
  // cut short is then met by the system calls, which report it, instead of
  // by a copy into pages that are no longer the file's.
  void check(int fd, turn t);
  // True when [offset, offset + n) lies in what the file holds and the
  // mapping covers it (mapping or widening it first).
  bool mapped(off_t offset, std::size_t n);

  int fd_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  bool in_place_ = false;     // the file's system overwrites in place
  bool read_write_ = false;   // fd is open for reading and writing
  turn turn_ = turn::none;
  std::size_t held_ = 0;      // bytes the file holds: the end of the furthest write
  char* base_ = nullptr;      // the mapping, from the file's start
  std::size_t length_ = 0;    // bytes it spans
};
