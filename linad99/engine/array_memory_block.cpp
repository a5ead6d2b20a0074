// First-fit allocation and merging release of blocks of the array memory block.
// The first cell of a handed-out block holds the full address of its
// descriptor, which is how arr_free finds the descriptor again.
#include "engine/array_memory_block.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/engine_room.hpp"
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

// The value of -ams a run that counted its need should be given; nothing
// for one that did not count it, where the offset reached says too little.
std::string array_memory_advice(unsigned long reached) {
  const unsigned long need = engine_room::array_memory_needed();
  if (need == 0) return "";
  return " This run needs -ams " + std::to_string(std::max(need, reached + 1)) + "\n";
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
                          "In gradient_structure declaration\n" +
                          array_memory_advice(new_last_offset),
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

namespace {

// The arena lies at the start of a reservation of address space that only
// its first ARRAY_MEMBLOCK_SIZE (+ spare) bytes are usable of, so it can
// widen in place: its cells are held by address everywhere. The reservation
// costs no memory until it is made usable; where none can be had the arena
// is an ordinary allocation that cannot widen.
constexpr std::size_t reservation_floor = std::size_t{1} << 36;
std::size_t reserved_bytes = 0;

std::size_t page_rounded(std::size_t n) {
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return (n + page - 1) / page * page;
}

bool make_usable(char* base, unsigned long size) {
  return ::mprotect(base, page_rounded(size + alignment_spare), PROT_READ | PROT_WRITE) == 0;
}

}  // namespace

void allocate_array_memory_block() {
  humungous_pointer& base = gradient_structure::ARRAY_MEMBLOCK_BASE;
  const unsigned long size = gradient_structure::ARRAY_MEMBLOCK_SIZE;
  const std::size_t reservation = page_rounded(std::max<std::size_t>(size + alignment_spare, reservation_floor));
  void* reserved = ::mmap(nullptr, reservation, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (reserved != MAP_FAILED) {
    if (!make_usable(static_cast<char*>(reserved), size)) {
      ::munmap(reserved, reservation);
      ad_fatal("insufficient memory to allocate space for ARRAY_MEMBLOCKa\n", 1);
      return;
    }
    reserved_bytes = reservation;
    base = reserved;
    base.adjust(0);  // a page boundary is 8-aligned
    return;
  }
  void* memory = std::malloc(size + alignment_spare);
  if (memory == nullptr) {
    ad_fatal("insufficient memory to allocate space for ARRAY_MEMBLOCKa\n", 1);
    return;
  }
  reserved_bytes = 0;
  base = memory;
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(memory);
  base.adjust(static_cast<int>((8 - address % 8) % 8));
}

bool widen_array_memory_block(unsigned long size) {
  if (size <= gradient_structure::ARRAY_MEMBLOCK_SIZE) return true;
  if (size + alignment_spare > reserved_bytes) return false;
  if (!make_usable(gradient_structure::ARRAY_MEMBLOCK_BASE, size)) return false;
  gradient_structure::ARRAY_MEMBLOCK_SIZE = size;
  return true;
}

void free_array_memory_block() {
  humungous_pointer& base = gradient_structure::ARRAY_MEMBLOCK_BASE;
  if (reserved_bytes == 0) {
    base.free();
    return;
  }
  ::munmap(base.ptr, reserved_bytes);
  reserved_bytes = 0;
  base.ptr = nullptr;
  base.adjustment = 0;
}
