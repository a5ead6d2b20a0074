// The blocks freed while a tape records, kept from their pools until the
// tape's next recording begins. A block handed out again on the tape that
// saw its earlier life makes every pass hand the block back to that life
// (tape/variable_records.cpp); a block whose earlier lives all lie on tapes
// already replayed has nothing to hand back, so while a recording gets only
// such blocks its result starts save and restore nothing. The blocks kept
// per recording are bounded in bytes: beyond that, a freed block goes back
// at once and the tape is marked as one on which blocks were reused.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/unit_pool.hpp"

class freed_blocks {
 public:
  // What one recording keeps aside at most. A tape of a whole objective
  // with the full Hessian's nvar has blocks of tens of kilobytes; past this
  // its pools would grow with the recording's length.
  static constexpr std::size_t budget_bytes = 4u << 20;

  freed_blocks() = default;
  freed_blocks(const freed_blocks&) = delete;
  freed_blocks& operator=(const freed_blocks&) = delete;
  ~freed_blocks() { give_back(); }

  // Keeps block (owned by owner) aside; false, keeping nothing, when that
  // would pass the budget. Inline: every block a recording frees comes here.
  bool keep(double* block, adpool* owner) {
    const std::size_t bytes = bytes_ + owner->size;
    if (bytes > budget_bytes) return false;
    kept_.push_back(kept_block{block, owner});
    bytes_ = bytes;
    return true;
  }
  // Every kept block back to the pool that owns it; the budget is whole again.
  void give_back();

  std::size_t bytes() const { return bytes_; }
  std::size_t size() const { return kept_.size(); }

 private:
  struct kept_block {
    double* block;
    adpool* owner;
  };
  // Emptied but not released between recordings, so that keeping a block
  // allocates nothing once the tape has seen a recording of that length.
  std::vector<kept_block> kept_;
  std::size_t bytes_ = 0;
};
