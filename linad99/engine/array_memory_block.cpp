// First-fit allocation and merging release of blocks of the array memory block.
// The first cell of a handed-out block holds the full address of its
// descriptor, which is how arr_free finds the descriptor again.
#include "engine/array_memory_block.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/exit_hooks.hpp"
#include "engine/gradient_structure.hpp"

dfpool* arr_link::xpool = nullptr;
int num_free_obj = 0;

namespace {

// The pool exists before main unless a static object of another file asked
// for a descriptor first.
const bool descriptor_pool_created = [] {
  if (!arr_link::xpool) arr_link::xpool = new dfpool(sizeof(arr_link));
  return true;
}();

// A block splits only when the surplus is worth a descriptor of its own;
// otherwise the caller gets up to this many bytes more than it asked for.
constexpr unsigned long split_threshold = 50;

// Bytes the arena allocation carries beyond ARRAY_MEMBLOCK_SIZE: room for the
// advance (at most 7 bytes) that aligns the arena start to 8.
constexpr unsigned long alignment_spare = 8;

void unlink_from_arena_order(arr_link* b) {
  if (b->next) b->next->prev = b->prev;
  if (b->prev) b->prev->next = b->next;
}

arr_link* block_descriptor(double_and_int* p) {
  arr_link* b;
  std::memcpy(&b, p, sizeof b);
  return b;
}

}  // namespace

void arr_free_add(arr_link* b) {
  arr_list& list = *gradient_structure::ARR_LIST1;
  ++num_free_obj;
  b->free_prev = list.free_last;
  list.free_last = b;
  b->free_next = nullptr;
  if (b->free_prev) b->free_prev->free_next = b;
}

void arr_free_remove(arr_link* b) {
  arr_list& list = *gradient_structure::ARR_LIST1;
  --num_free_obj;
  if (b->free_next) {
    b->free_next->free_prev = b->free_prev;
  } else {
    list.free_last = b->free_prev;
  }
  if (b->free_prev) b->free_prev->free_next = b->free_next;
}

void arr_remove(arr_link** pb) {
  arr_link* b = *pb;
  unlink_from_arena_order(b);
  delete b;
  --gradient_structure::ARR_LIST1->number_arr_links;
  *pb = nullptr;
}

double_and_int* arr_new(unsigned int n) {
  if (gradient_structure::instances == 0) {
    ad_fatal(
        "Error -- you are trying to create a dvar_vector object when there is \n"
        "no object of type gradient_structure in scope \n",
        1);
    return nullptr;
  }
  arr_list& list = *gradient_structure::ARR_LIST1;
  const unsigned long need = 8ul * n;

  // First fit, most recently freed block first: it is the likeliest to be
  // still in cache and of the size the current expression uses.
  arr_link* found = list.free_last;
  while (found && found->size < need) found = found->free_prev;

  arr_link* block;
  if (found && need + split_threshold < found->size) {
    // The lower part of the free block is handed out; the upper part stays
    // free in the free list at its old place.
    block = new arr_link;
    ++list.number_arr_links;
    block->prev = found->prev;
    if (found->prev) found->prev->next = block;
    block->next = found;
    found->prev = block;
    block->size = static_cast<unsigned int>(need);
    block->status = 1;
    block->offset = found->offset;
    found->offset += need;
    found->size -= static_cast<unsigned int>(need);
  } else if (found) {
    found->status = 1;
    arr_free_remove(found);
    block = found;
  } else {
    // The end test comes before anything changes, so a hook that returns
    // leaves the list as it was and no cell outside the arena is touched.
    const unsigned long new_last_offset = list.last_offset + need;
    if (new_last_offset >= gradient_structure::ARRAY_MEMBLOCK_SIZE) {
      ad_fatal_stdout(std::to_string(new_last_offset) + ">=" +
                          std::to_string(gradient_structure::ARRAY_MEMBLOCK_SIZE) +
                          "\n No memory for dvar_vectors\n"
                          " Need to increase ARRAY_MEMBLOCK_SIZE parameter\n"
                          "In gradient_structure declaration\n",
                      1);
      return nullptr;
    }
    block = new arr_link;
    ++list.number_arr_links;
    block->prev = list.last;
    if (list.last) list.last->next = block;
    list.last = block;
    block->status = 1;
    block->offset = list.last_offset;
    list.last_offset = new_last_offset;
    if (new_last_offset > list.max_last_offset) list.max_last_offset = new_last_offset;
    if (static_cast<long>(new_last_offset) > gradient_structure::max_last_offset) {
      gradient_structure::max_last_offset = static_cast<long>(new_last_offset);
    }
    block->size = static_cast<unsigned int>(need);
  }

  char* address = gradient_structure::ARRAY_MEMBLOCK_BASE + block->offset;
  std::memcpy(address, &block, sizeof block);
  return reinterpret_cast<double_and_int*>(address);
}

void arr_free(double_and_int* p) {
  arr_list& list = *gradient_structure::ARR_LIST1;
  arr_link* b = block_descriptor(p);
  b->status = 0;

  if (b->next) {
    arr_free_add(b);
    arr_link* above = b->next;
    if (above->status == 0) {
      b->size += above->size;
      arr_free_remove(above);
      arr_remove(&above);
    }
    arr_link* below = b->prev;
    if (below && below->status == 0) {
      below->size += b->size;
      arr_free_remove(b);
      arr_remove(&b);
    }
    return;
  }

  // The last block returns its bytes to the free tail of the arena, together
  // with a free block just below it.
  arr_link* below = b->prev;
  if (below && below->status == 0) {
    list.last = below->prev;
    list.last_offset -= below->size + b->size;
    arr_free_remove(below);
    arr_remove(&below);
  } else {
    list.last = b->prev;
    list.last_offset -= b->size;
  }
  arr_remove(&b);
}

void allocate_array_memory_block() {
  void* memory = std::malloc(gradient_structure::ARRAY_MEMBLOCK_SIZE + alignment_spare);
  if (memory == nullptr) {
    ad_fatal("insufficient memory to allocate space for ARRAY_MEMBLOCKa\n", 1);
    return;
  }
  humungous_pointer& base = gradient_structure::ARRAY_MEMBLOCK_BASE;
  base = memory;
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(memory);
  base.adjust(static_cast<int>((8 - address % 8) % 8));
}

void free_array_memory_block() { gradient_structure::ARRAY_MEMBLOCK_BASE.free(); }
