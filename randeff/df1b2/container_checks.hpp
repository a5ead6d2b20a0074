// The index checks of the df1b2 containers: the safe build stops at an index
// outside a container's bounds; the optimised build makes no test.
#pragma once

#ifdef MORVIL_SAFE_BUILD

// "array bound exceeded -- index too high in <type>::operator()" (or too
// low), the index and the bound; status 1.
[[gnu::cold]] [[gnu::noinline]] void df1b2_index_error(const char* type, int i, int min, int max);

inline void check_df1b2_index(const char* type, int i, int min, int max) {
  if (i < min || i > max) df1b2_index_error(type, i, min, max);
}

#else

inline void check_df1b2_index(const char*, int, int, int) {}

#endif
