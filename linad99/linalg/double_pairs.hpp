// Two doubles in one register for the dense kernels, with unaligned loads and
// stores: the baseline instruction set's vector width, written so that the
// compilers that build this emit the packed instructions without intrinsics.
// The loads and stores also take a plain double for a kernel's odd column.
#pragma once

#include <cstring>

namespace dense_blocks {

typedef double pair __attribute__((vector_size(16)));

template <class Lanes = pair>
inline Lanes load(const double* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class Lanes>
inline void store(double* p, Lanes v) {
  std::memcpy(p, &v, sizeof v);
}

}  // namespace dense_blocks
