// Fixed-size unit pools. The engine creates and destroys very many small
// records (shape records, block descriptors); each class takes them from its
// own pool, which cuts large heap chunks into units threaded on a free list
// and never returns a chunk while it lives. A chunk starts with the address of
// the chunk allocated before it; its units follow, every one inside the chunk.
#pragma once

#include <cstddef>

class chunked_unit_pool {
 public:
  struct link {
    link* next;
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
  void* take_unit();
  void return_unit(void* p);
  void add_chunk();
  bool report_missing_size() const;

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
  void* alloc();
  void free(void* p);
  void grow() { add_chunk(); }
  void set_size(unsigned int n);
  int depth_check() const;
};

// Class operator new for pooled records: creates the class's pool with its
// unit size on first use; the safe build refuses a request of another size.
void* pooled_unit_new(dfpool*& pool, unsigned int unit, std::size_t n);
