// Room that derivative routines borrow while they run, kept by the engine so
// that a reverse sweep allocates nothing once the largest operand has been
// met. Routines never nest, so each block is free again when its routine
// returns; block k of one element type is a separate buffer from every other.
// A record's restored values use the first blocks (recording/record.hpp); a
// routine that needs room of its own takes the last, own_block.
#pragma once

#include <cstddef>
#include <vector>

namespace sweep_scratch {

// Blocks of one element type.
constexpr std::size_t blocks = 9;
constexpr std::size_t own_block = blocks - 1;

// At least n elements of T in block k (k < blocks); the storage only grows.
template <class T>
T* block(std::size_t k, std::size_t n) {
  static std::vector<T> buffers[blocks];
  std::vector<T>& b = buffers[k];
  if (b.size() < n) b.resize(n);
  return b.data();
}

}  // namespace sweep_scratch
