// Room that only grows, for work repeated on every separable call: the first
// n elements of v, kept for the next user, so that once the largest call has
// been met nothing more is allocated.
#pragma once

#include <cstddef>
#include <vector>

template <class T>
T* reused_room(std::vector<T>& v, std::size_t n) {
  if (v.size() < n) v.resize(n);
  return v.data();
}
