// Handing the blocks a recording kept aside back to the pools that own them
// (a block's owner is the pool that stamped it).
#include "tape/freed_blocks.hpp"

#include <algorithm>

void freed_blocks::keep_in_another_run(double* block, adpool* owner) {
  auto run =
      std::find_if(runs_.begin(), runs_.end(), [owner](const owner_run& r) { return r.owner == owner; });
  if (run == runs_.end()) run = runs_.insert(runs_.end(), owner_run{owner, {}});
  last_ = &*run;
  hold(block, owner);
}

void freed_blocks::give_back() {
  for (owner_run& run : runs_) run.owner->free_chain(run.held);
  runs_.clear();
  last_ = &none_;
  bytes_ = 0;
}

std::size_t freed_blocks::size() const {
  std::size_t blocks = 0;
  for (const owner_run& run : runs_) blocks += static_cast<std::size_t>(run.held.size());
  return blocks;
}
