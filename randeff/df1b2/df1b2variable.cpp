// Construction, sharing and release of df1b2variable blocks, and the
// assignment of a double.
#include "df1b2/df1b2variable.hpp"

#include <cstring>
#include <limits>
#include <string>

#include "engine/exit_hooks.hpp"
#include "engine/unit_pool.hpp"
#include "tape/df1b2_gradlist.hpp"
#include "tape/main_tape.hpp"

int df1b2variable::nvar = 0;
adpool* df1b2variable::pool = nullptr;
int df1b2variable::blocksize = 0;
int df1b2variable::passnumber = 0;
int df1b2variable::noallocate = 0;
int df1b2variable::minder = 0;
int df1b2variable::maxder = 0;

namespace {

// The pool address the pool stamped in the block's second double.
adpool* owner_of(const double* block) {
  adpool* owner;
  std::memcpy(&owner, block + 1, sizeof owner);
  return owner;
}

// After the head, u and the parts lie in one run of 2 + 6 nvar doubles,
// cleared at once. nvar 1 (every separable call's Laplace pass) gets a
// length the compiler knows, a few stores instead of a call.
constexpr std::size_t parts_bytes(int n) { return sizeof(double) * static_cast<std::size_t>(2 + 6 * n); }

inline void clear_parts(double* block) {
  const int n = df1b2variable::nvar;
  if (n == 1) {
    std::memset(block + 2, 0, parts_bytes(1));
  } else {
    std::memset(block + 2, 0, parts_bytes(n));
  }
}

// The block of its last holder back to its owner, or kept aside while a
// tape records (tape/freed_blocks.hpp). Out of line, so that giving up a
// share costs no frame.
[[gnu::noinline]] void return_block(double* block) {
  adpool* const owner = owner_of(block);
  if (!kept_by_recording_tape(block, owner)) owner->free(block);
}

// Kept out of line, so that taking a block needs no frame for building the
// messages.
[[gnu::cold, gnu::noinline]] void report_no_pool() {
  ad_fatal("df1b2variable: no pool is current, so no block can be allocated\n", 1);
}

#ifdef MORVIL_SAFE_BUILD
[[gnu::cold, gnu::noinline]] void report_pool_mismatch() {
  ad_fatal("df1b2variable: the current pool's blocks (" + std::to_string(df1b2variable::pool->size) +
               " bytes) are not those of nvar " + std::to_string(df1b2variable::nvar) + "\n",
           1);
}
#endif

}  // namespace

df1b2variable::df1b2variable() : df1b2_header(set_by_the_variable{}) {
  if (noallocate) {
    leave_without_block();
  } else {
    allocate();
  }
}

df1b2variable::df1b2variable(double x) : df1b2_header(set_by_the_variable{}) {
  if (!allocate_block()) return;
  *u = x;
  if (!df1b2_gradlist::no_derivatives) recording_tape().write_pass1_initialize(this);
}

df1b2variable::df1b2variable(started_by_its_record) : df1b2_header(set_by_the_variable{}) {
  if (noallocate) {
    leave_without_block();
  } else {
    allocate_block();
  }
}

df1b2variable::df1b2variable(adkludge1*) : df1b2_header(set_by_the_variable{}) {
  // The spare double marks a block that carries no record.
  if (allocate_block()) ptr[blocksize - 1] = 8219.4;
}

df1b2variable::df1b2variable(const newadkludge*) : ptr(nullptr), ncopies(nullptr) {}

df1b2variable::df1b2variable(const df1b2variable& v) : df1b2_header(v), ptr(nullptr), ncopies(nullptr) {
  if (v.ptr != nullptr) share_block(v);
}

void df1b2variable::share_block(const df1b2variable& x) {
  // The count is 16 bits wide: one more holder would wrap it, and the block
  // would go back to its pool while still held.
  if (*x.ncopies == std::numeric_limits<std::int16_t>::max()) {
    ad_fatal("more than 32768 holders of one df1b2variable block\n", 1);
    return;
  }
  ptr = x.ptr;
  ncopies = x.ncopies;
  ++*ncopies;
  const int index = ind_index;
  static_cast<df1b2_header&>(*this) = x;
  ind_index = index;
}

df1b2variable::~df1b2variable() { release_block(); }

void df1b2variable::release_block() {
  if (ptr == nullptr) return;
  // The count lies at the block's start, where ncopies points too.
  std::int16_t* const holders = reinterpret_cast<std::int16_t*>(ptr);
  if (*holders > 0) {
    --*holders;
  } else {
    return_block(ptr);
  }
}

void df1b2variable::allocate() {
  if (allocate_block() && !df1b2_gradlist::no_derivatives) recording_tape().write_pass1_initialize(this);
}

void df1b2variable::deallocate() {
  release_block();
  leave_without_block();
}

void df1b2variable::leave_without_block() {
  static_cast<df1b2_header&>(*this) = df1b2_header();
  ptr = nullptr;
  ncopies = nullptr;
}

void df1b2variable::initialize() { clear_parts(ptr); }

int df1b2variable::get_local_nvar() const {
  std::int16_t stamp;
  std::memcpy(&stamp, reinterpret_cast<const char*>(ptr) + 2, sizeof stamp);
  return stamp;
}

df1b2variable& df1b2variable::operator=(double x) {
#ifdef MORVIL_SAFE_BUILD
  if (ptr == nullptr) {
    ad_fatal("df1b2variable::operator=(double): the variable has no block\n", 1);
    return *this;
  }
#endif
  initialize();
  ind_index = -1;
  *u = x;
  if (!df1b2_gradlist::no_derivatives) {
    df1b2_gradlist& tape = recording_tape();
    tape.write_save_pass2_tilde_values(this);
    tape.write_pass1_initialize(this);
  }
  return *this;
}

inline bool df1b2variable::allocate_block() {
  if (pool == nullptr) {
    report_no_pool();
    leave_without_block();
    return false;
  }
#ifdef MORVIL_SAFE_BUILD
  if (pool->size != static_cast<unsigned int>(blocksize) * sizeof(double) || pool->nvar != nvar) {
    report_pool_mismatch();
    leave_without_block();
    return false;
  }
#endif
  double* const block = static_cast<double*>(pool->alloc());
  clear_parts(block);
  lay_out_parts(block);
  return true;
}

inline void df1b2variable::lay_out_parts(double* b) {
  ptr = b;
  ncopies = reinterpret_cast<std::int16_t*>(b);
  *ncopies = 0;
  u = b + 2;
  u_dot = b + 3;
  u_bar = u_dot + nvar;
  u_dot_bar = u_bar + nvar;
  u_tilde = u_dot_bar + nvar;
  u_dot_tilde = u_tilde + 1;
  u_bar_tilde = u_dot_tilde + nvar;
  u_dot_bar_tilde = u_bar_tilde + nvar;
  ind_index = -1;
}
