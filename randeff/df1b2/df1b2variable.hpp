// The second-order scalar of random-effects models. A df1b2variable carries
// its value and its first derivatives with respect to the nvar independent
// variables of the current calculation, computed forward by every operation,
// and six further parts that the three replay passes of the tape fill: the
// adjoints (bar), the tangents (tilde) and the tangents of the adjoints (bar
// tilde). All parts live in one block of doubles from a fixed-unit pool;
// variables share blocks instead of copying them, counted by a 16-bit number
// in the block's head. One pool serves each distinct nvar; the pool table and
// the pool stack (pool_table.cpp) let a calculation with another nvar switch
// pools and come back.
//
// Block layout (doubles; n = nvar when the block was laid out):
//   0        head: bytes 0-1 the sharing count (holders beyond the first),
//            bytes 2-3 the owning pool's nvar, stamped by the pool
//   1        head: the owning pool's address (bytes 8-15), stamped by the pool
//   2        u
//   3..      u_dot[n], u_bar[n], u_dot_bar[n], u_tilde, u_dot_tilde[n],
//            u_bar_tilde[n], u_dot_bar_tilde[n]
//   4 + 6n   spare: the unrecorded constructor marks it
#pragma once

#include <cstddef>
#include <cstdint>

class adpool;

// Tags of the constructors that allocate without recording, that leave the
// variable without a block, and that leave all but the block to the caller.
class adkludge1;
class newadkludge;
class do_naught_kludge {};
// Tag of the constructor of a result whose start the record that computes it
// writes (tape/result_start.hpp).
class started_by_its_record {};

// The part pointers of a variable (into its block) and its index word: what a
// tape record copies as the variable's header (header_copy_bytes bytes), and
// all a record reader needs to reach the parts.
class df1b2_header {
 public:
  double* u;
  double* u_dot;
  double* u_bar;
  double* u_dot_bar;
  double* u_tilde;
  double* u_dot_tilde;
  double* u_bar_tilde;
  double* u_dot_bar_tilde;
  // -1 for an intermediate; an independent variable holds its number.
  int ind_index;

  // No parts.
  df1b2_header()
      : u(nullptr),
        u_dot(nullptr),
        u_bar(nullptr),
        u_dot_bar(nullptr),
        u_tilde(nullptr),
        u_dot_tilde(nullptr),
        u_bar_tilde(nullptr),
        u_dot_bar_tilde(nullptr),
        ind_index(-1) {}

  double* get_u() const { return u; }
  double* get_u_dot() const { return u_dot; }
  double* get_u_bar() const { return u_bar; }
  double* get_u_dot_bar() const { return u_dot_bar; }
  double* get_u_tilde() const { return u_tilde; }
  double* get_u_dot_tilde() const { return u_dot_tilde; }
  double* get_u_bar_tilde() const { return u_bar_tilde; }
  double* get_u_dot_bar_tilde() const { return u_dot_bar_tilde; }
  int& get_ind_index() { return ind_index; }
  int get_ind_index() const { return ind_index; }

 protected:
  // Sets nothing: for a constructor that sets every part and the index word
  // itself, since a new block is laid out anyway.
  struct set_by_the_variable {};
  explicit df1b2_header(set_by_the_variable) {}
};

// The eight part pointers and the index word, without trailing padding.
inline constexpr int header_copy_bytes = static_cast<int>(offsetof(df1b2_header, ind_index) + sizeof(int));

class df1b2variable : public df1b2_header {
 public:
  // The block, null while unallocated, and its sharing count (the block's
  // first 16 bits).
  double* ptr;
  std::int16_t* ncopies;

  // Number of independent variables of the current calculation.
  static int nvar;
  // The pool every new block comes from, and its block length in doubles.
  static adpool* pool;
  static int blocksize;
  // The replay pass being run (1, 2 or 3), read by every record reader.
  static int passnumber;
  // When non-zero the default constructor leaves the variable without a block.
  static int noallocate;
  static int minder;
  static int maxder;

  // The pool table: registered pools and their nvar, same index.
  static constexpr int adpool_vectorsize = 50;
  static adpool* adpool_vector[adpool_vectorsize];
  static int nvar_vector[adpool_vectorsize];
  static int adpool_counter;
  // The pool stack of save_adpool_pointer and restore_adpool_pointer.
  static constexpr int adpool_stack_size = 50;
  static adpool* adpool_stack[adpool_stack_size];
  static int adpool_nvar_stack[adpool_stack_size];
  static int adpool_stack_pointer;

  // A block and, unless recording is off, its initialisation record; with
  // noallocate set, no block and no record.
  df1b2variable();
  // A block holding the value x, and its initialisation record unless
  // recording is off; noallocate does not apply.
  df1b2variable(double x);
  // A block and no initialisation record: the next record must be the
  // operation that computes this variable, and its readers start it.
  explicit df1b2variable(started_by_its_record);
  // A block, recorded nowhere (independent variables are made this way).
  explicit df1b2variable(adkludge1*);
  // No block.
  explicit df1b2variable(const newadkludge*);
  // No block; the caller sets the parts.
  explicit df1b2variable(const do_naught_kludge&) : ptr(nullptr), ncopies(nullptr) {}
  // A share of v's block (nothing recorded); a copy of a variable without a
  // block has none either.
  df1b2variable(const df1b2variable& v);
  // Gives up this holder's share: the last holder returns the block to the
  // pool stamped in its head, which need not be the current pool.
  virtual ~df1b2variable();

  // z = x, recorded (arith/assignment.cpp): into a block of its own z copies
  // x's value and first derivatives; without a block it takes a share of x's.
  df1b2variable& operator=(const df1b2variable& x);
  df1b2variable& operator+=(const df1b2variable& x);
  df1b2variable& operator-=(const df1b2variable& x);
  // z = z x: the recorded product, then its assignment (arith/products.cpp).
  df1b2variable& operator*=(const df1b2variable& x);
  // A new value: every part cleared first, then the value; recorded as the
  // end of the variable's past (saved tilde values) and a new start.
  df1b2variable& operator=(double x);

  // For a variable made without a block: a block and its initialisation
  // record (unless recording is off).
  void allocate();
  // Gives up the block as the destructor does and leaves no block.
  void deallocate();
  // Zeroes every part of the block, keeping its head.
  void initialize();

  int allocated() const { return ptr != nullptr; }
  int unallocated() const { return ptr == nullptr; }
  // The nvar stamped in the block's head by the pool it came from.
  int get_local_nvar() const;

  static int get_passnumber() { return passnumber; }
  static int get_nvar() { return nvar; }
  static void set_nvar(int n) { nvar = n; }
  static void set_minder(int n) { minder = n; }
  static void set_maxder(int n) { maxder = n; }

  // Pool table and stack (pool_table.cpp).
  // Sets blocksize for the current nvar and makes the current pool hand out
  // blocks of that length, stamped with nvar.
  static void set_blocksize();
  // Pushes the current pool and nvar; a full stack ends the run.
  static void save_adpool_pointer();
  // Pops them back (blocksize follows nvar); an empty stack ends the run.
  static void restore_adpool_pointer();
  // Counts one more registered pool; more than 48 end the run.
  static void increment_adpool_counter();

 private:
  // Takes a block from the current pool, clears it and lays out the parts;
  // false (after the report), leaving no block, when none can be had.
  bool allocate_block();
  // Makes block b this variable's, its parts laid out for the current nvar.
  void lay_out_parts(double* b);
  // No block and no parts.
  void leave_without_block();
  // Drops this holder's share of the block, leaving the pointers as they are.
  void release_block();
  // Becomes one more holder of x's block, with x's part pointers (the index
  // word is left as it is).
  void share_block(const df1b2variable& x);
};

// The number of doubles in one block for nvar n: the parts and a spare.
inline int df1b2_block_length(int n) { return 5 + 6 * n; }

inline double value(const df1b2variable& x) { return *x.u; }
