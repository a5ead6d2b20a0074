// Handing the blocks a recording kept aside back to the pools that own them
// (a block's owner is the pool that stamped it).
#include "tape/freed_blocks.hpp"

void freed_blocks::give_back() {
  for (const kept_block& k : kept_) k.owner->free(k.block);
  kept_.clear();
  bytes_ = 0;
}
