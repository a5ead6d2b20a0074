// The derivative-information stack: a last-in, first-out stack of raw bytes
// on which the forward evaluation saves what the derivative routines read back
// in the reverse sweep. The top lives in a memory buffer; full buffers spill
// as fixed-size blocks whose trailer records their payload length, first to
// memory up to a limit, then to the spill file (engine/spill_store.hpp), and
// come back last block first. Once the blocks have been written, they are
// filled where they lie in the spill's mapping (engine/spill_mapping.hpp), so
// a spill moves nothing, and popped where they lie there; buff points to the
// block holding the top. lifo_file_buffer holds that mechanism; DF_FILE (the
// engine's one stack, whose first blocks stay in memory) and ad_sbuffer (a
// stack over a named file, all of it there) use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/gradient_structure.hpp"
#include "engine/spill_store.hpp"
#include "engine/temp_file.hpp"

class lifo_file_buffer {
 public:
  char* buff;  // the block holding the top: the own buffer, or one in the mapping
  unsigned int buff_end;   // most payload bytes one block holds: buff_size - 6
  unsigned int buff_size;  // length of the buffer and of every block in the file
  union {
    unsigned int offset;  // payload bytes in the buffer: the stack top
    char fourb[4];        // the same bytes, as copied into the block trailer
  };
  unsigned int toffset;  // top during an operation; equal to offset between them
  std::string cmpdif_file_name;
  int file_ptr;  // descriptor of the spill: its memory file, or the file alone

  lifo_file_buffer(const lifo_file_buffer&) = delete;
  lifo_file_buffer& operator=(const lifo_file_buffer&) = delete;

  // Pushes n bytes; nothing while derivative recording is off. An item never
  // straddles two blocks: one that does not fit behind the top starts a block.
  void fwrite(const void* s, std::size_t n) {
    if (gradient_structure::no_derivatives) return;
    const std::size_t top = toffset + n;
    if (top > push_end_) {
      if (!start_new_block(n)) return;
    } else {
      toffset = static_cast<unsigned int>(top);
    }
    std::memcpy(buff + offset, s, n);
    offset = toffset;
  }

  // Pops n bytes into s, reloading the previous block when the buffer is spent.
  void fread(void* s, std::size_t n) {
    if (toffset >= n) {
      toffset -= static_cast<unsigned int>(n);
    } else if (!reload_previous_block(n)) {
      return;
    }
    std::memcpy(s, buff + toffset, n);
    offset = toffset;
  }

  // Pushes n items of item bytes from s exactly as n single pushes would:
  // each item whole in one block, a new block begun when the next does not
  // fit. Vectors save their values through it in one call.
  void fwrite_items(const void* s, std::size_t item, std::size_t n) {
    if (gradient_structure::no_derivatives) return;
    if (push_end_ == 0) resume_in_own_buffer();
    const char* p = static_cast<const char*>(s);
    while (n > 0) {
      std::size_t room = (buff_end - toffset) / item;
      if (room == 0) {
        if (!start_new_block(item)) return;
        std::memcpy(buff + offset, p, item);
        offset = toffset;
        p += item;
        --n;
        continue;
      }
      const std::size_t k = room < n ? room : n;
      std::memcpy(buff + toffset, p, k * item);
      toffset += static_cast<unsigned int>(k * item);
      offset = toffset;
      p += k * item;
      n -= k;
    }
  }

  // Pops n items of item bytes into s exactly as n single pops would, the
  // last item (s's highest) first.
  void fread_items(void* s, std::size_t item, std::size_t n) {
    char* p = static_cast<char*>(s) + n * item;
    while (n > 0) {
      std::size_t ready = toffset / item;
      if (ready == 0) {
        if (!reload_previous_block(item)) return;
        ready = 1;
        toffset += static_cast<unsigned int>(item);
      }
      const std::size_t k = ready < n ? ready : n;
      toffset -= static_cast<unsigned int>(k * item);
      p -= k * item;
      std::memcpy(p, buff + toffset, k * item);
      offset = toffset;
      n -= k;
    }
  }

  // Pops n items of item bytes when they lie whole in the block holding the
  // top, and returns where they start; they stay there until the next push.
  // Null, with nothing popped, when they do not (the items straddle a block or
  // are not aligned to align, or the block was read into the reload buffer,
  // which the next reload overwrites): fread_items then copies.
  const void* pop_items_in_place(std::size_t item, std::size_t n, std::size_t align) {
    const std::size_t bytes = item * n;
    if (buff == reload_ || toffset < bytes) return nullptr;
    const char* first = buff + (toffset - bytes);
    if (reinterpret_cast<std::uintptr_t>(first) % align != 0) return nullptr;
    toffset -= static_cast<unsigned int>(bytes);
    offset = toffset;
    return first;
  }

  // Records offset in the trailer and writes the block holding the top at the
  // current file position (a block filled in the mapping is there already),
  // then places the next block: in the mapping where the file already holds
  // its bytes, else in the own buffer.
  void write_cmpdif_stack_buffer();
  // Empties the stack and puts its top at the start of the file.
  void restart();
  // Reads the block at pos (the position the caller moved to; -1 when that
  // move failed), leaves the file position and pos at the block's start and
  // restores offset from the trailer.
  void read_cmpdif_stack_buffer(long& pos);

 protected:
  // mode says whether file_name must be new (the engine's own names) or
  // replaces a file (a caller's name); owner names the class in messages; a
  // cleared buffer starts zero-filled; up to memory_limit bytes of blocks
  // stay in memory.
  lifo_file_buffer(unsigned long n, const std::string& file_name, temp_file_mode mode,
                   const char* owner, bool clear, std::size_t memory_limit);
  // Bytes the spill holds, in memory and in the file.
  long long spilled_bytes() const { return store_.bytes_held(file_ptr); }
  // Frees the buffer, closes the file and removes it.
  ~lifo_file_buffer();

 private:
  // Makes room for an n-byte item: after pops into a block read back, the top
  // back in the own buffer, where the item goes when it fits; otherwise the
  // block spilled and the item the first of a new one. False (after the
  // fatal report) when the item is larger than a block holds.
  bool start_new_block(std::size_t n);
  // Copies the payload of a block read back into the own buffer, which holds
  // the top from then on, open to pushes.
  void resume_in_own_buffer();
  // Puts the block holding the top at the current file position, as above.
  void place_next_block();
  // The block holding the top is the file's block at the current position,
  // filled where it lies in the mapping: open to pushes, yet not the own buffer.
  bool filled_in_file() const { return buff != own_ && push_end_ != 0; }
  // Loads the block below the buffer and pops n bytes of it into position;
  // false (after the fatal report) when no such item exists.
  bool reload_previous_block(std::size_t n);

  const char* owner_;
  spill_store store_;
  char* own_ = nullptr;          // the buffer the stack allocated
  char* reload_ = nullptr;       // where blocks the mapping does not hold are read back
  unsigned int push_end_ = 0;    // buff_end while pushes may go into buff, 0 in a block read back
};

class DF_FILE : public lifo_file_buffer {
 public:
  // A stack of n-byte blocks spilling to "cmpdiff.<suffix>" in ADTMP1.
  explicit DF_FILE(unsigned long n);
  // Removes the spill file; with "-fsize" and an open log, logs its size first.
  ~DF_FILE();

  using lifo_file_buffer::fread;
  using lifo_file_buffer::fwrite;
  void fwrite(const int& i) { fwrite(&i, sizeof i); }
  void fwrite(double x) { fwrite(&x, sizeof x); }
  void fread(int& i) { fread(&i, sizeof i); }
  void fread(double& x) { fread(&x, sizeof x); }
};

// Copies n bytes from src to dest.
inline void byte_copy(void* dest, void* src, unsigned int n) { std::memcpy(dest, src, n); }
