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
    if (bytes_ + owner->size > budget_bytes) return false;
    if (last_->owner == owner) {
      hold(block, owner);
    } else {
      keep_in_another_run(block, owner);
    }
    return true;
  }
  // Every kept block back to the pool that owns it; the budget is whole again.
  void give_back();

  std::size_t bytes() const { return bytes_; }
  std::size_t size() const;

 private:
  // The blocks kept from one pool, linked through their heads as the pool's
  // free list would link them: a kept block has no holder left to read its
  // sharing count, and the pool checks its stamp before the link covers it.
  struct owner_run {
    adpool* owner;
    adpool::unit_chain held;
  };
  // block into the last run, its bytes into the budget (counted first: the
  // link written into the block would make them be read again).
  void hold(double* block, adpool* owner) {
    bytes_ += owner->size;
    owner->hold(block, last_->held);
  }
  // Out of line and returning nothing, so that the callers' common path,
  // with the run at hand, needs no frame kept across a call.
  [[gnu::noinline]] void keep_in_another_run(double* block, adpool* owner);

  // Emptied but not released between recordings; a recording keeps blocks
  // of one pool or of a few.
  std::vector<owner_run> runs_;
  // The run the last block went to (blocks freed together mostly share a
  // pool); none_ until a block is kept, so that no test of null is needed.
  owner_run none_{nullptr, {}};
  owner_run* last_ = &none_;
  std::size_t bytes_ = 0;
};
