// The spill file of one tape list. A full buffer goes to the file as one
// block: a 32-bit byte count n, the n bytes, then the 64-bit file offset of
// the block's own start, so that a reader at the end of a block can step back
// to its start. Blocks are written at the current position and read back
// forwards or backwards, one at a time. The file keeps its current position
// itself and moves bytes at explicit offsets, so that a list that never
// spills makes no system call: only a block really written or read touches
// the file. The file is one of the run's private temporary files
// (engine/temp_file.hpp): process-unique name in ADTMP1, mode 0600, never
// opened through a link, removed at every ending of the run.
#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

class spill_file {
 public:
  // The file's name, empty until created.
  const std::string& name() const { return filename_; }
  // Creates the file "<stem>.<suffix>"; failure ends the run with
  // "Error trying to open file <name> in class <owner> ".
  void create(const char* stem, const char* owner);
  // With -fsize on the command line and a log file open, logs the file's
  // size; then closes and removes it. Nothing when never created.
  void close();

  // Back to the file's start, for a new series of blocks.
  void rewind_for_writing();
  off_t position() const { return position_; }
  void seek(off_t offset) { position_ = offset; }
  // The offset just past the last block written.
  off_t end_of_blocks() const { return end_of_blocks_; }

  // Writes n bytes from data as one block at the current position.
  void write_block(const void* data, int n);
  // Writes n bytes from data at the current position as they are, outside
  // the series of blocks.
  void write_bytes(const void* data, int n);
  // Reads the block at the current position into data (room for capacity
  // bytes) and moves past it; returns its byte count, or -1 past the last
  // block written.
  int read_next_block(void* data, unsigned int capacity);
  // Reads the block that ends at the current position into data and leaves
  // the position at that block's start; returns its byte count, or -1 at the
  // file's start.
  int read_previous_block(void* data, unsigned int capacity);

 private:
  // Reads the block whose byte count starts at the current position; the
  // position stays.
  int read_block_here(void* data, unsigned int capacity) const;
  // Writes n bytes at the current position and moves past them.
  bool write_all(const void* data, std::size_t n);
  // "Error writing to file <name>" and the exit hook.
  void write_error() const;

  int fd_ = -1;
  std::string filename_;
  off_t position_ = 0;
  off_t end_of_blocks_ = 0;
};
