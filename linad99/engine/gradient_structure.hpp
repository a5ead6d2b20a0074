// The one engine object of the reverse-mode differentiation library. All of its
// state is static: the stacks, pools and the array memory block it owns, the
// size settings (frozen once an engine exists) and the recording switches.
#pragma once

#include <iosfwd>
#include <string>

#include "engine/exit_hooks.hpp"
#include "engine/humungous_pointer.hpp"
#include "engine/spill_memory_limits.hpp"

class DF_FILE;
class dvariable;
class prevariable;
class indvar_offset_list;
class dependent_variables_information;
class grad_stack;
class dlist;
class arr_list;
class dmatrix;
class uostream;

class gradient_structure {
 public:
  // Derived at construction from ADTMP1; nothing opens it (the
  // derivative-information stack names its own file).
  static std::string cmpdif_file_name;
  static DF_FILE* fp;
  static int no_derivatives;
  static long USE_FOR_HESSIAN;
  static long NVAR;
  static int NUM_RETURN_ARRAYS;
  static dvariable** RETURN_ARRAYS;
  static int RETURN_ARRAYS_PTR;
  static dvariable** RETURN_PTR_CONTAINER;
  static long TOTAL_BYTES;
  static long PREVIOUS_TOTAL_BYTES;
  static unsigned long ARRAY_MEMBLOCK_SIZE;
  static humungous_pointer ARRAY_MEMBLOCK_BASE;
  static humungous_pointer ARRAY_MEMBLOCK_SAVE;
  static double* variables_save;
  static long CMPDIF_BUFFER_SIZE;
  static long GRADSTACK_BUFFER_SIZE;  // in entries
  static spill_memory_limits SPILL_MEMORY_LIMITS;
  static unsigned int MAX_NVAR_OFFSET;
  static int save_var_file_flag;
  static int save_var_flag;
  static int MAX_DLINKS;
  static indvar_offset_list* INDVAR_LIST;
  static int NUM_DEPENDENT_VARIABLES;
  static dependent_variables_information* DEPVARS_INFO;
  static int instances;
  static int Hybrid_bounded_flag;
  static double* hessian_ptr;
  static grad_stack* GRAD_STACK1;
  static dlist* GRAD_LIST;
  static int RETURN_ARRAYS_SIZE;
  static dvariable* RETURN_PTR;
  static dvariable* MIN_RETURN;
  static dvariable* MAX_RETURN;
  static arr_list* ARR_LIST1;
  static long max_last_offset;

  // Builds every buffer, pool and list of the engine, in a fixed order, with
  // an array memory block of size bytes; only one engine may exist at a time.
  explicit gradient_structure(long size = 100000L);
  ~gradient_structure();
  gradient_structure(const gradient_structure&) = delete;
  gradient_structure& operator=(const gradient_structure&) = delete;

  // Size settings: refused once an engine exists.
  static void set_NUM_RETURN_ARRAYS(int i);
  static void set_MAX_DLINKS(int i);
  static void set_MAX_NVAR_OFFSET(unsigned int i);
  static void set_GRADSTACK_BUFFER_SIZE(long entries);
  static void set_CMPDIF_BUFFER_SIZE(long bytes);
  static void set_SPILL_MEMORY_LIMITS(const spill_memory_limits& limits);
  static void set_RETURN_ARRAYS_SIZE(int i) { RETURN_ARRAYS_SIZE = i; }
  static void set_NUM_DEPENDENT_VARIABLES(int i);
  static void set_ARRAY_MEMBLOCK_SIZE(unsigned long);
  static void check_set_error(const char* name);

  static void set_NO_DERIVATIVES() { no_derivatives = 1; }
  static void set_YES_DERIVATIVES() { no_derivatives = 0; }
  static void set_YES_SAVE_VARIABLES_VALUES() { save_var_flag = 1; }
  static void set_NO_SAVE_VARIABLES_VALUES() { save_var_flag = 0; }

  static long totalbytes() { return TOTAL_BYTES; }
  static long NUM_GRADSTACK_BYTES_WRITTEN();
  static DF_FILE* get_fp() { return fp; }
  static double* get_ARRAY_MEMBLOCK_BASE() { return ARRAY_MEMBLOCK_BASE; }
  static long get_USE_FOR_HESSIAN() { return USE_FOR_HESSIAN; }
  static void set_USE_FOR_HESSIAN(int i) { USE_FOR_HESSIAN = i; }

  // Records the stack and file positions of a dependent variable whose entry
  // was just pushed.
  static void save_dependent_variable_position(const prevariable& v);
  // Copies of all slot values and of the used array block around a sweep.
  static void save_variables();
  static void restore_variables();
  static void save_arrays();
  static void restore_arrays();
  // The Jacobian of the marked dependent variables, one replay and one row
  // each: into a matrix, as lines of text, or as raw doubles (jacobian.cpp).
  static void jacobcalc(int nvar, const dmatrix& jac);
  static void jacobcalc(int nvar, const std::ofstream& ofs);
  static void jacobcalc(int nvar, const uostream& uos);
};

// Suffix of every temporary file name of the run: "<pid>-<random hex>.tmp",
// unique to the process (temp_file.cpp).
extern char ad_random_part[32];
// Fills the suffix once per process (again in a forked child); the
// constructor and every temporary file name call it.
void fill_ad_random_part();
void null_ptr_err_message();
char lastchar(char* s);

class dvector;
class d3_array;
class d4_array;
class dvar_vector;
class dvar_matrix;
class dvar3_array;
class dvar4_array;

// Hooks for tracing call sites; they do nothing.
void ZORVAN_getcallindex(int);
void ZORVAN_getcallindex(double);
void ZORVAN_getcallindex(const dvector&);
void ZORVAN_getcallindex(const dmatrix&);
void ZORVAN_getcallindex(const d3_array&);
void ZORVAN_getcallindex(const d4_array&);
void ZORVAN_getcallindex(const prevariable&);
void ZORVAN_getcallindex(const dvar_vector&);
void ZORVAN_getcallindex(const dvar_matrix&);
void ZORVAN_getcallindex(const dvar3_array&);
void ZORVAN_getcallindex(const dvar4_array&);

// Error types nothing in the system throws; kept for model code that names them.
class spdll_exception {
 public:
  int e;
  explicit spdll_exception(int e_) : e(e_) {}
};
class function_minimizer_exception {};
