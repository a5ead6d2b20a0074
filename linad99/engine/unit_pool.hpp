// Fixed-size unit pools. The engine creates and destroys very many small
// records (shape records, block descriptors); each class takes them from its
// own pool, which cuts large heap chunks into units threaded on a free list
// and never returns a chunk while it lives. A chunk starts with the address of
// the chunk allocated before it; its units follow, every one inside the chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class chunked_unit_pool {
 public:
  struct link {
    link* next;
  };

  // Units kept off the free list for a while and returned together. Each
  // unit kept links to the one kept before it, so the chain, newest first,
  // has the form of a free list: returning it leaves the free list as
  // returning its units one at a time, oldest first, would.
  class unit_chain {
   public:
    // The link into p is written last, since it could alias the chain.
    void add(void* p) {
      link* const previous = newest_;
      if (previous == nullptr) oldest_ = p;
      newest_ = static_cast<link*>(p);
      ++count_;
      set_next(p, previous);
    }
    int size() const { return count_; }

   private:
    friend class chunked_unit_pool;
    link* newest_ = nullptr;
    void* oldest_ = nullptr;
    int count_ = 0;
  };

  int nvar = 0;
  char* last_chunk = nullptr;
  int num_allocated = 0;
  int num_chunks = 0;
  int nelem = 0;
  unsigned int size = 0;
  link* head = nullptr;
  double* first = nullptr;

  // Refuses to change a unit size once set.
  void set_size(unsigned int n);
  void deallocate();
  // Zeroes every unit of the newest chunk but its first and last 8 bytes.
  void clean();

 protected:
  chunked_unit_pool(unsigned int chunk_bytes, unsigned int smallest_unit, const char* name,
                    unsigned int n);
  ~chunked_unit_pool();
  // Taking and returning a unit is a pop and a push on the free list, inline
  // where a record is made or dropped; only a new chunk costs a call.
  void* take_unit() {
    if (head == nullptr) add_chunk();
    link* unit = head;
    head = next_of(unit);
    ++num_allocated;
    return unit;
  }
  void return_unit(void* p) {
    set_next(p, head);
    head = static_cast<link*>(p);
    --num_allocated;
  }
  // The chain's units back on the free list; the chain is left empty.
  void return_units(unit_chain& chain) {
    if (chain.newest_ == nullptr) return;
    set_next(chain.oldest_, head);
    head = chain.newest_;
    num_allocated -= chain.count_;
    chain = unit_chain();
  }
  void add_chunk();
  bool report_missing_size() const;

  // Units of records with 4-byte alignment (12-byte shape records) are not
  // aligned for a pointer, so the free-list link is read and written bytewise.
  static link* next_of(const void* unit) {
    link* next;
    std::memcpy(&next, unit, sizeof next);
    return next;
  }
  static void set_next(void* unit, link* next) { std::memcpy(unit, &next, sizeof next); }

  unsigned int chunk_bytes_;
  const char* name_;
};

class dfpool : public chunked_unit_pool {
 public:
  static constexpr unsigned int chunk_bytes = 64990;

  int dfpool_vector_flag = 0;

  dfpool() : dfpool(0u) {}
  explicit dfpool(unsigned int n);
  void* alloc() { return take_unit(); }
  void free(void* p) { return_unit(p); }
  void grow() { add_chunk(); }
};

// A pool of much larger chunks whose units are stamped with their owner: bytes
// 2 and 3 hold the low 16 bits of nvar, bytes 8 to 15 the pool's address. The
// random-effects layer sets nvar itself and checks the stamp on release.
class adpool : public chunked_unit_pool {
 public:
  static constexpr unsigned int chunk_bytes = 1039984;
  static int num_adpools;

  int adpool_vector_flag = 0;

  adpool() : adpool(0u) {}
  explicit adpool(unsigned int n);
  ~adpool();
  void* alloc() {
    char* unit = static_cast<char*>(take_unit());
    const std::uint16_t tag = static_cast<std::uint16_t>(nvar);
    std::memcpy(unit + 2, &tag, sizeof tag);
    adpool* self = this;
    std::memcpy(unit + 8, &self, sizeof self);
    return unit;
  }
  void free(void* p) {
    if (stamped_here(p)) return_unit(p);
  }
  // Takes p back as free would, but keeps it on chain until free_chain.
  void hold(void* p, unit_chain& chain) {
    if (stamped_here(p)) chain.add(p);
  }
  void free_chain(unit_chain& chain) { return_units(chain); }
  void grow() { add_chunk(); }
  void set_size(unsigned int n);
  int depth_check() const;

 private:
  // Whether p carries this pool's nvar stamp; if not, the report.
  bool stamped_here(const void* p) const {
    std::int16_t tag;
    std::memcpy(&tag, static_cast<const char*>(p) + 2, sizeof tag);
    if (static_cast<int>(tag) == nvar) return true;
    report_wrong_pool();
    return false;
  }
  // "trying to add wrong sized memory block to adpool" and the exit hook.
  [[gnu::cold, gnu::noinline]] static void report_wrong_pool();
};

// Class operator new for pooled records: creates the class's pool with its
// unit size on first use; the safe build refuses a request of another size.
void* pooled_unit_new(dfpool*& pool, unsigned int unit, std::size_t n);
