// The array memory block: one arena holding the value cells of every variable
// vector, matrix and higher array, cut into blocks first fit. Freed blocks merge
// with free neighbours at once and the used tail shrinks when its last block
// goes, so one pass over [0, max_last_offset) reaches every cell a sweep needs.
// Block descriptors live outside the arena, in a unit pool of their own.
#pragma once

#include <cstddef>

#include "engine/unit_pool.hpp"

class double_and_int;

// Descriptor of one block of the arena. Blocks are ordered by offset along
// prev/next; free blocks are also threaded oldest-to-newest along the free list.
class arr_link {
 public:
  arr_link* prev = nullptr;
  arr_link* next = nullptr;
  arr_link* free_prev = nullptr;
  arr_link* free_next = nullptr;
  unsigned int status = 0;  // 1 in use, 0 free
  unsigned int size = 0;    // bytes, a multiple of 8
  unsigned long offset = 0; // bytes from the arena start

  static dfpool* xpool;

  static void* operator new(std::size_t n) { return pooled_unit_new(xpool, sizeof(arr_link), n); }
  static void operator delete(void* p) { xpool->free(p); }
};

// Head of the block list; the engine holds the one instance in
// gradient_structure::ARR_LIST1 from its construction to its destruction.
class arr_list {
 public:
  arr_link* last = nullptr;       // block with the highest offset
  arr_link* free_last = nullptr;  // newest end of the free list
  unsigned long last_offset = 0;  // end of the used part of the arena
  unsigned long max_last_offset = 0;  // high-water mark of last_offset
  long number_arr_links = 0;      // descriptors in existence, used and free

  arr_list() = default;
  arr_list(const arr_list&) = delete;
  arr_list& operator=(const arr_list&) = delete;

  unsigned long get_last_offset() const { return last_offset; }
  unsigned long get_max_last_offset() const { return max_last_offset; }
  long get_number_arr_links() const { return number_arr_links; }
  void reset_max_last_offset() { max_last_offset = 0; }
};

// Number of blocks in the free list.
extern int num_free_obj;

// A block of n cells in the arena. Its first cell holds the address of the
// block's descriptor; a caller that overwrites that cell must write the address
// back before arr_free. Fatal when no engine exists or the arena is full.
double_and_int* arr_new(unsigned int n);
// Releases the block starting at p, whose first cell holds its descriptor.
void arr_free(double_and_int* p);

// Free-list and arena-order maintenance used by arr_new and arr_free.
void arr_free_add(arr_link* b);
void arr_free_remove(arr_link* b);
// Unlinks *pb from the arena order, returns it to its pool, counts it off and
// nulls *pb; the free list, last and last_offset are left alone.
void arr_remove(arr_link** pb);

// Allocates gradient_structure::ARRAY_MEMBLOCK_SIZE bytes of arena, 8-aligned,
// into ARRAY_MEMBLOCK_BASE; the allocation carries 8 spare bytes so the
// alignment advance never pushes a block past its end. Fatal on failure.
void allocate_array_memory_block();
// Makes the arena size bytes long where it lies (it never shrinks); false
// when it cannot grow that far, the size then unchanged.
bool widen_array_memory_block(unsigned long size);
// Releases the arena allocated above, undoing the alignment advance.
void free_array_memory_block();
