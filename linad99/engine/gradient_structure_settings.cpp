// Definitions and defaults of the engine's global state, and the setters that
// refuse a size change once an engine exists.
#include "engine/gradient_structure.hpp"

#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>

// An eighth of the physical memory, or 0 when sysconf cannot tell (it returns -1). Dividing the
// page count first keeps the product small and drops at most 7 pages: 4194304 pages of 4096 bytes
// give 524288 * 4096, which is 2 GiB.
std::size_t default_spill_memory_bytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page <= 0) return 0;
  return static_cast<std::size_t>(pages) / 8 * static_cast<std::size_t>(page);
}

std::string gradient_structure::cmpdif_file_name;
DF_FILE* gradient_structure::fp = nullptr;
int gradient_structure::no_derivatives = 0;
long gradient_structure::USE_FOR_HESSIAN = 0;
long gradient_structure::NVAR = 0;
// With the default RETURN_ARRAYS_SIZE of 70, the ring holds 25 * 70 = 1750 dvariables.
int gradient_structure::NUM_RETURN_ARRAYS = 25;
dvariable** gradient_structure::RETURN_ARRAYS = nullptr;
int gradient_structure::RETURN_ARRAYS_PTR = 0;
dvariable** gradient_structure::RETURN_PTR_CONTAINER = nullptr;
long gradient_structure::TOTAL_BYTES = 0;
long gradient_structure::PREVIOUS_TOTAL_BYTES = 0;
unsigned long gradient_structure::ARRAY_MEMBLOCK_SIZE = 0;
humungous_pointer gradient_structure::ARRAY_MEMBLOCK_BASE;
humungous_pointer gradient_structure::ARRAY_MEMBLOCK_SAVE;
double* gradient_structure::variables_save = nullptr;
// Counted in bytes, unlike the gradient stack's size on the next line.
long gradient_structure::CMPDIF_BUFFER_SIZE = 1400000L;
// Above the 10000 entries at which the window rule of grad_stack sets in, so 35000 entries stay
// resident and the newest 5000 form the window that spills.
long gradient_structure::GRADSTACK_BUFFER_SIZE = 40000L;
spill_memory_limits gradient_structure::SPILL_MEMORY_LIMITS;
unsigned int gradient_structure::MAX_NVAR_OFFSET = 500;
int gradient_structure::save_var_file_flag = 0;
int gradient_structure::save_var_flag = 0;
int gradient_structure::MAX_DLINKS = 5000;
indvar_offset_list* gradient_structure::INDVAR_LIST = nullptr;
int gradient_structure::NUM_DEPENDENT_VARIABLES = 200;
dependent_variables_information* gradient_structure::DEPVARS_INFO = nullptr;
int gradient_structure::instances = 0;
int gradient_structure::Hybrid_bounded_flag = 0;
double* gradient_structure::hessian_ptr = nullptr;
grad_stack* gradient_structure::GRAD_STACK1 = nullptr;
dlist* gradient_structure::GRAD_LIST = nullptr;
int gradient_structure::RETURN_ARRAYS_SIZE = 70;
dvariable* gradient_structure::RETURN_PTR = nullptr;
dvariable* gradient_structure::MIN_RETURN = nullptr;
dvariable* gradient_structure::MAX_RETURN = nullptr;
arr_list* gradient_structure::ARR_LIST1 = nullptr;
long gradient_structure::max_last_offset = 0;

// Each guarded setter calls this before it assigns. The sizes are read while the engine is built,
// so a later change would no longer match the buffers already allocated.
void gradient_structure::check_set_error(const char* name) {
  if (instances > 0) {
    ad_fatal(std::string("Error -- variable '") + name +
                 "' must be set before\ndeclaration of gradient_structure object.\n",
             1);
  }
}

void gradient_structure::set_NUM_RETURN_ARRAYS(int i) {
  check_set_error("NUM_RETURN_ARRAYS");
  NUM_RETURN_ARRAYS = i;
}

void gradient_structure::set_MAX_DLINKS(int i) {
  check_set_error("MAX_DLINKS");
  MAX_DLINKS = i;
}

void gradient_structure::set_MAX_NVAR_OFFSET(unsigned int i) {
  check_set_error("MAX_NVAR_OFFSET");
  MAX_NVAR_OFFSET = i;
}

void gradient_structure::set_GRADSTACK_BUFFER_SIZE(long entries) {
  check_set_error("GRADSTACK_BUFFER_SIZE");
  GRADSTACK_BUFFER_SIZE = entries;
}

void gradient_structure::set_CMPDIF_BUFFER_SIZE(long bytes) {
  check_set_error("CMPDIF_BUFFER_SIZE");
  CMPDIF_BUFFER_SIZE = bytes;
}

void gradient_structure::set_SPILL_MEMORY_LIMITS(const spill_memory_limits& limits) {
  check_set_error("SPILL_MEMORY_LIMITS");
  SPILL_MEMORY_LIMITS = limits;
}

// Corrects a bad value instead of stopping: 0 or -3 is reported and becomes 1. There is no check
// for a living engine, whose DEPVARS_INFO was already built with the earlier count.
void gradient_structure::set_NUM_DEPENDENT_VARIABLES(int i) {
  if (i <= 0) {
    std::cerr << " Error in gradient_structure::set_NUM_DEPENDENT_VARIABLES(int i)\n"
              << " value of i must be >= 1\n";
    i = 1;
  }
  NUM_DEPENDENT_VARIABLES = i;
}

// Always an error, whatever the argument: the constructor overwrites ARRAY_MEMBLOCK_SIZE with its
// own size parameter.
void gradient_structure::set_ARRAY_MEMBLOCK_SIZE(unsigned long) {
  ad_fatal(
      " This is not the way to set the ARRAY_MEMBLOCK_SIZE -- sorry\n"
      " You set it by declaring the number of bytes you want in the\n"
      " declaration  gradient_structure gs(num_bytes)\n"
      " in your program .. the default value is 100000L\n",
      1);
}

// Returns the bytes added since the previous call and moves the mark, so asking changes the state.
// With totals of 500 and then 800, two calls give 500 and 300, and a third straight after gives 0.
long gradient_structure::NUM_GRADSTACK_BYTES_WRITTEN() {
  long written = TOTAL_BYTES - PREVIOUS_TOTAL_BYTES;
  PREVIOUS_TOTAL_BYTES = TOTAL_BYTES;
  return written;
}

// Shared by several branches of the destructor, so the text does not tell which pointer was null.
void null_ptr_err_message() {
  std::cerr << "Trying to delete a NULL pointer in ~gradient_structure" << std::endl;
}

// s must hold at least one character: for an empty string the index would wrap round and fall
// outside it.
char lastchar(char* s) { return s[std::strlen(s) - 1]; }

// The class arguments are taken by reference, so these empty bodies need only the forward
// declarations from the header.
void ZORVAN_getcallindex(int) {}
void ZORVAN_getcallindex(double) {}
void ZORVAN_getcallindex(const dvector&) {}
void ZORVAN_getcallindex(const dmatrix&) {}
void ZORVAN_getcallindex(const d3_array&) {}
void ZORVAN_getcallindex(const d4_array&) {}
void ZORVAN_getcallindex(const prevariable&) {}
void ZORVAN_getcallindex(const dvar_vector&) {}
void ZORVAN_getcallindex(const dvar_matrix&) {}
void ZORVAN_getcallindex(const dvar3_array&) {}
void ZORVAN_getcallindex(const dvar4_array&) {}
