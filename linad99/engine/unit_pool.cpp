// Chunked free-list pools of fixed-size units.
#include "engine/unit_pool.hpp"

#include <cstring>
#include <iostream>

#include "engine/exit_hooks.hpp"

namespace {
// Cuts heap chunks into equal units and threads them on a free list, which the inline alloc and
// free pop and push. The unit size must be set before the first chunk is cut; size 0 stands for
// not set. Chunks are chained newest to oldest from last_chunk, and deallocate gives them back to
// the heap all at once.
constexpr unsigned int chunk_header = sizeof(char*);
}  // namespace

// A nonzero n below smallest_unit is raised to it, so a free unit can hold its link and an adpool
// unit its stamp, which ends at byte 15.
chunked_unit_pool::chunked_unit_pool(unsigned int chunk_bytes, unsigned int smallest_unit,
                                     const char* name, unsigned int n)
    : size(n == 0 ? 0 : (n < smallest_unit ? smallest_unit : n)),
      chunk_bytes_(chunk_bytes),
      name_(name) {}

chunked_unit_pool::~chunked_unit_pool() { deallocate(); }

void chunked_unit_pool::set_size(unsigned int n) {
  if (size == 0 || size == n) {
    size = n;
  } else {
    std::cerr << "You can not change the allocation size in mid stream" << std::endl;
  }
}

bool chunked_unit_pool::report_missing_size() const {
  if (size != 0) return false;
  std::cerr << "error in " << name_ << " object " << " you must set the unit size " << std::endl;
  return true;
}

void chunked_unit_pool::add_chunk() {
  if (report_missing_size()) {
    ad_exit(1);
    return;
  }
  // Rounds down: 12-byte units after an 8-byte header give 64982 / 12 = 5415 units in a dfpool
  // chunk, with 2 bytes left over.
  nelem = static_cast<int>((chunk_bytes_ - chunk_header) / size);
  char* chunk = new char[chunk_bytes_];
  ++num_chunks;
  std::memcpy(chunk, &last_chunk, sizeof last_chunk);
  last_chunk = chunk;
  char* unit = chunk + chunk_header;
  for (int k = 0; k < nelem - 1; ++k, unit += size) set_next(unit, reinterpret_cast<link*>(unit + size));
  set_next(unit, nullptr);
  // Replaces the free list instead of joining it; take_unit calls here only when the list is
  // empty, so it loses no unit.
  head = reinterpret_cast<link*>(chunk + chunk_header);
  first = reinterpret_cast<double*>(head);
}

void chunked_unit_pool::deallocate() {
  while (last_chunk) {
    char* previous;
    std::memcpy(&previous, last_chunk, sizeof previous);
    delete[] last_chunk;
    last_chunk = previous;
    --num_chunks;
  }
  // With size back at 0, set_size accepts a different size.
  size = 0;
  head = nullptr;
  first = nullptr;
  num_allocated = 0;
}

void chunked_unit_pool::clean() {
  if (report_missing_size()) return;
  char* unit = reinterpret_cast<char*>(first);
  // 32-byte units give 32 / 8 - 2 = 2 cells, bytes 8 to 23; units under 24 bytes give none.
  const int inner = static_cast<int>(size / 8) - 2;
  for (int k = 0; k < nelem; ++k, unit += size) {
    double* cells = reinterpret_cast<double*>(unit + 8);
    for (int j = 0; j < inner; ++j) cells[j] = 0.0;
  }
}

dfpool::dfpool(unsigned int n) : chunked_unit_pool(chunk_bytes, sizeof(link), "dfpool", n) {}

int adpool::num_adpools = 0;

adpool::adpool(unsigned int n) : chunked_unit_pool(chunk_bytes, 16, "adpool", n) { ++num_adpools; }

adpool::~adpool() { --num_adpools; }

void adpool::report_wrong_pool() {
  std::cerr << "trying to add wrong sized memory block to adpool" << std::endl;
  ad_exit(1);
}

void adpool::set_size(unsigned int n) {
  if (size != 0 && size != n) {
    std::cerr << "You can not change the allocation size in mid stream" << std::endl
              << " current size is " << size << " trying to change to " << n << std::endl;
    return;
  }
  size = n;
}

int adpool::depth_check() const {
  int depth = 0;
  // Units held on a unit_chain are not counted until they are returned.
  for (link* unit = head; unit; unit = next_of(unit)) ++depth;
  return depth;
}

void* pooled_unit_new(dfpool*& pool, unsigned int unit, std::size_t n) {
  // Later calls ignore unit, since the pool keeps its first size.
  if (pool == nullptr) pool = new dfpool(unit);
#ifdef MORVIL_SAFE_BUILD
  if (n != pool->size) {
    std::cerr << "incorrect size requested in dfpool" << std::endl;
    ad_exit(1);
  }
#else
  (void)n;
#endif
  return pool->alloc();
}
