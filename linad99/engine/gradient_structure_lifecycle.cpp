// Construction and destruction of the engine, the levels of the ring of
// temporary results, and the clean-up of temporary files at process exit.
// Construction and destruction follow a fixed order: the stacks' files and
// the slot pool's leak check depend on what is still alive.
#include <cstdlib>
#include <iostream>
#include <new>

#include "cmdline/ad_comm_base.hpp"
#include "cmdline/option_match.hpp"
#include "derivatives/dependent_variables.hpp"
#include "engine/array_memory_block.hpp"
#include "engine/derivative_info_stack.hpp"
#include "engine/gradient_stack.hpp"
#include "engine/independent_variables.hpp"
#include "engine/return_arrays.hpp"
#include "engine/temp_file.hpp"

namespace {

// The ring keeps the level size it was built with, whatever the setter does
// while the engine lives.
int ring_level_size = 0;
bool cleanup_registered = false;

// The argument is built before the call with nothrow new, so a failed allocation arrives here as a
// null p instead of throwing, and memory_allocate_error gets it together with the name to report.
template <class T>
T* checked_new(const char* name, T* p) {
  memory_allocate_error(name, p);
  return p;
}

// Runs before DEPVARS_INFO is allocated, because its result sizes that object: with "-ndv 300" the
// table is built for 300 instead of the default 200. A missing option leaves the current setting
// alone, and a bad one does so after a message.
void read_dependent_variable_option() {
  int nopt = 0;
  int on = option_match(ad_comm_base::argc, ad_comm_base::argv, "-ndv", nopt);
  if (on < 0) return;
  if (nopt == 0) {
    std::cerr << "Usage -ndv option needs integer  -- ignored" << std::endl;
    return;
  }
  int n = std::atoi(ad_comm_base::argv[on + 1]);
  // atoi gives 0 for text that is not a number, so such a value is turned down here along with
  // zero and negative ones.
  if (n <= 0) {
    std::cerr << "Usage -ndv option needs positive integer  -- ignored" << std::endl;
  } else {
    gradient_structure::NUM_DEPENDENT_VARIABLES = n;
  }
}

void read_independent_variable_option() {
  int nopt = 0;
  int on = option_match(ad_comm_base::argc, ad_comm_base::argv, "-mno", nopt);
  if (on < 0) return;
  // Stricter than -ndv, which only insists on at least one value and uses the first.
  if (nopt != 1) {
    ad_fatal("Wrong number of options to -mno -- must be 1 you have " + std::to_string(nopt) + "\n",
             1);
    return;
  }
  // Assigned directly because set_MAX_NVAR_OFFSET would refuse: the constructor has already raised
  // instances by now.
  gradient_structure::MAX_NVAR_OFFSET = static_cast<unsigned int>(std::atoi(ad_comm_base::argv[on + 1]));
}

// Points the bounds at one level of the ring. MAX_RETURN is the last usable element, not one past
// it: with 70 per level it is the level's start plus 69. RETURN_PTR is left to the caller, which
// either starts the level afresh or resumes it.
void enter_ring_level(int level) {
  gradient_structure::MIN_RETURN = gradient_structure::RETURN_ARRAYS[level];
  gradient_structure::MAX_RETURN = gradient_structure::RETURN_ARRAYS[level] + ring_level_size - 1;
}

// Closes a descriptor of a temporary file and deletes the file it created.
void close_and_unlink(int& fd, const std::string& name) {
  if (fd != -1 && close_temp_file(fd) != 0) std::cerr << "Error closing file " << name << "\n";
  // fd refers to the stack's own member, so resetting it keeps a later pass from closing the same
  // descriptor again.
  fd = -1;
}

}  // namespace

// After an orderly destruction fp and GRAD_STACK1 are both null, and this does nothing. It matters
// when the process exits with the engine still alive, as static pointers run no destructors for
// what they point to.
void cleanup_temporary_files() {
  delete gradient_structure::fp;
  gradient_structure::fp = nullptr;
  if (grad_stack* stack = gradient_structure::GRAD_STACK1) {
    close_and_unlink(stack->_GRADFILE_PTR1, stack->gradfile_name1);
    close_and_unlink(stack->_GRADFILE_PTR2, stack->gradfile_name2);
    close_and_unlink(stack->_VARSSAV_PTR, stack->var_store_file_name);
  }
}

gradient_structure::gradient_structure(long size) {
  NVAR = 0;
  // Registered once: the clean-up covers whichever engine is alive at exit.
  if (!cleanup_registered) {
    std::atexit(cleanup_temporary_files);
    cleanup_registered = true;
  }
  fill_ad_random_part();
  // The count goes up at once, so the guarded setters refuse from here on, even during
  // construction. The destructor lowers it again, which allows engines one after another but not
  // side by side.
  if (instances++ > 0) {
    ad_fatal("More than one gradient_structure object has been declared.\n"
             "  Only one gradient_structure object can exist. Check the scope\n"
             "  of the objects declared.\n",
             1);
  }
  ARRAY_MEMBLOCK_SIZE = static_cast<unsigned long>(size);
  cmpdif_file_name = temp_file_name("ADTMP1", "cmpdiff");

  read_dependent_variable_option();
  // In this and the next three blocks an object that already exists is reported and kept, and
  // construction goes on; a leftover INDVAR_LIST or RETURN_ARRAYS is fatal instead.
  if (DEPVARS_INFO) {
    std::cerr << "  0 Trying to allocate to a non NULL pointer in gradient_structure" << std::endl;
  } else {
    DEPVARS_INFO = checked_new(
        "DEPVARS_INFO", new (std::nothrow) dependent_variables_information(NUM_DEPENDENT_VARIABLES));
  }
  if (fp) {
    std::cerr << "  0 Trying to allocate to a non NULL pointer in gradient_structure" << std::endl;
  } else {
    fp = checked_new("fp", new (std::nothrow) DF_FILE(static_cast<unsigned long>(CMPDIF_BUFFER_SIZE)));
  }
  if (GRAD_LIST) {
    std::cerr << "  1 Trying to allocate to a non NULL pointer in gradient structure \n";
  } else {
    GRAD_LIST = checked_new("GRAD_LIST", new (std::nothrow) dlist);
  }
  if (ARR_LIST1) {
    std::cerr << "  2 Trying to allocate to a non NULL pointer in gradient structure \n";
  } else {
    ARR_LIST1 = checked_new("ARR_LIST1", new (std::nothrow) arr_list);
    // Tied to a fresh ARR_LIST1: when the list already exists, no new array block is allocated
    // either.
    allocate_array_memory_block();
  }
  if (GRAD_STACK1) {
    std::cerr << " 3 Trying to allocate to a non NULL pointer\n";
  } else {
    GRAD_STACK1 = checked_new("GRAD_STACK1", new (std::nothrow) grad_stack);
    // An alias, not an allocation: hessian_ptr is the start of the gradient stack's buffer, so
    // writing through it overwrites the entries recorded there. It is valid only while GRAD_STACK1
    // lives.
    hessian_ptr = reinterpret_cast<double*>(GRAD_STACK1->true_ptr_first);
  }
  if (INDVAR_LIST) {
    ad_fatal("  4 Trying to allocate to a non NULL pointer in gradient structure \n", 1);
  }
  INDVAR_LIST = checked_new("INDVAR_LIST", new (std::nothrow) indvar_offset_list);
  // Must come before the next allocation, which takes its length from MAX_NVAR_OFFSET.
  read_independent_variable_option();
  INDVAR_LIST->address =
      checked_new("INDVAR_LIST->address", new (std::nothrow) double*[MAX_NVAR_OFFSET]);

  if (RETURN_ARRAYS) {
    ad_fatal("   5 Trying to allocate to a non NULL pointer in gradient structure \n", 1);
  }
  // Captured because set_RETURN_ARRAYS_SIZE has no guard. If the size were raised later and read
  // again, MAX_RETURN would point beyond the arrays allocated below.
  ring_level_size = RETURN_ARRAYS_SIZE;
  RETURN_ARRAYS = checked_new("RETURN_ARRAYS", new (std::nothrow) dvariable*[NUM_RETURN_ARRAYS]);
  for (int i = 0; i < NUM_RETURN_ARRAYS; ++i) {
    RETURN_ARRAYS[i] =
        checked_new("RETURN_ARRAYS[i]", new (std::nothrow) dvariable[ring_level_size]);
  }
  RETURN_ARRAYS_PTR = 0;
  enter_ring_level(0);
  RETURN_PTR = MIN_RETURN;
  RETURN_PTR_CONTAINER =
      checked_new("RETURN_INDICES_CONTAINER", new (std::nothrow) dvariable*[NUM_RETURN_ARRAYS]);
  for (int i = 0; i < NUM_RETURN_ARRAYS; ++i) RETURN_PTR_CONTAINER[i] = nullptr;
}

// Only ever grows the table, and does not copy the old addresses. Without an engine it just raises
// the setting, from which the next constructor sizes its table.
void gradient_structure::make_room_for_independent_variables(unsigned int n) {
  if (n <= MAX_NVAR_OFFSET) return;
  // The addresses are written by each recording's independent variables and
  // read by its sweep, so between recordings the old ones are not needed.
  if (INDVAR_LIST != nullptr) {
    double** grown = checked_new("INDVAR_LIST->address", new (std::nothrow) double*[n]);
    delete[] INDVAR_LIST->address;
    INDVAR_LIST->address = grown;
  }
  MAX_NVAR_OFFSET = n;
}

// The ring's dvariables go first, while the stacks and GRAD_LIST still exist, and fp goes last.
// Each pointer is nulled once its object is gone, since the constructor takes a non-null one for a
// leftover. A pointer that is already null leads to ad_exit(1).
gradient_structure::~gradient_structure() {
  NVAR = 0;
  if (!RETURN_ARRAYS) {
    null_ptr_err_message();
    ad_exit(1);
  } else {
    for (int i = 0; i < NUM_RETURN_ARRAYS; ++i) delete[] RETURN_ARRAYS[i];
    delete[] RETURN_ARRAYS;
    RETURN_ARRAYS = nullptr;
    delete[] RETURN_PTR_CONTAINER;
    RETURN_PTR_CONTAINER = nullptr;
    RETURN_PTR = MIN_RETURN = MAX_RETURN = nullptr;
  }
  if (!INDVAR_LIST) {
    null_ptr_err_message();
    ad_exit(1);
  } else {
    delete[] INDVAR_LIST->address;
    delete INDVAR_LIST;
    INDVAR_LIST = nullptr;
  }
  if (!GRAD_STACK1) {
    null_ptr_err_message();
    ad_exit(1);
  } else {
    delete GRAD_STACK1;
    GRAD_STACK1 = nullptr;
    // It pointed into the buffer of the stack just deleted.
    hessian_ptr = nullptr;
  }
  if (ARRAY_MEMBLOCK_BASE == nullptr) {
    std::cerr << "Trying to farfree a NULL pointer in ~gradient_structure\n";
    ad_exit(1);
  } else {
    free_array_memory_block();
  }
  if (!ARR_LIST1) {
    null_ptr_err_message();
    ad_exit(1);
  } else {
    delete ARR_LIST1;
    ARR_LIST1 = nullptr;
  }
  if (!GRAD_LIST) {
    null_ptr_err_message();
    ad_exit(1);
  } else {
    delete GRAD_LIST;
    GRAD_LIST = nullptr;
  }
  --instances;
  if (!DEPVARS_INFO) {
    null_ptr_err_message();
    ad_exit(1);
  } else {
    delete DEPVARS_INFO;
    DEPVARS_INFO = nullptr;
  }
  if (!fp) {
    std::cerr << "Trying to close stream referenced by a NULL pointer\n in ~gradient_structure\n";
    ad_exit(1);
  } else {
    delete fp;
    fp = nullptr;
  }
}

// Opens a new level for temporaries, so that those of the caller are not reused. With RETURN_PTR
// at element 12 of level 0, that position is stored in container 0 and level 1 starts at its first
// element; the matching decrement returns to element 12. Calls must pair up.
void RETURN_ARRAYS_INCREMENT() {
  gradient_structure::RETURN_PTR_CONTAINER[gradient_structure::RETURN_ARRAYS_PTR] =
      gradient_structure::RETURN_PTR;
  // Levels run from 0 to NUM_RETURN_ARRAYS - 1, so the default 25 allows 24 nested increments and
  // the 25th ends here.
  if (++gradient_structure::RETURN_ARRAYS_PTR == gradient_structure::NUM_RETURN_ARRAYS) {
    ad_fatal(" Overflow in RETURN_ARRAYS stack -- Increase NUM_RETURN_ARRAYS\n"
             " There may be a RETURN_ARRAYS_INCREMENT()\n"
             " which is not matched by a RETURN_ARRAYS_DECREMENT()\n",
             24);
    return;
  }
  enter_ring_level(gradient_structure::RETURN_ARRAYS_PTR);
  gradient_structure::RETURN_PTR = gradient_structure::MIN_RETURN;
}

void RETURN_ARRAYS_DECREMENT() {
  if (--gradient_structure::RETURN_ARRAYS_PTR < 0) {
    ad_fatal(" Error -- RETURN_ARRAYS_PTR < 0  \n"
             " There must be a RETURN_ARRAYS_DECREMENT()\n"
             " which is not matched by a RETURN_ARRAYS_INCREMENT()\n",
             24);
    return;
  }
  // The bounds and the saved position must come from the same level, so both use the index just
  // lowered.
  enter_ring_level(gradient_structure::RETURN_ARRAYS_PTR);
  gradient_structure::RETURN_PTR =
      gradient_structure::RETURN_PTR_CONTAINER[gradient_structure::RETURN_ARRAYS_PTR];
}
