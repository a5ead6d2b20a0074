// Registration of dependent variables.
#include "derivatives/dependent_variables.hpp"

#include <unistd.h>

#include "engine/derivative_info_stack.hpp"
#include "engine/gradient_stack.hpp"
#include "variables/prevariable.hpp"

// Takes a snapshot of both recording stacks and their files for each marked variable. The
// constructor clears six parallel arrays indexed 1..n; registration number k then fills slot k in
// all of them.
dependent_variables_information::dependent_variables_information(int n)
    : max_num_dependent_variables(n),
      depvar_count(0),
      grad_buffer_position(1, n),
      cmpdif_buffer_position(1, n),
      grad_file_position(1, n),
      cmpdif_file_position(1, n),
      grad_file_count(1, n),
      cmpdif_file_count(1, n) {
  grad_buffer_position.initialize();
  for (lvector* v : {&cmpdif_buffer_position, &grad_file_position, &cmpdif_file_position,
                     &grad_file_count, &cmpdif_file_count}) {
    v->initialize();
  }
}

// The argument goes unused: what gets registered is wherever the stacks stand at the call.
void gradient_structure::save_dependent_variable_position(const prevariable&) {
  dependent_variables_information& info = *DEPVARS_INFO;
  // Counting up first gives slots from 1; with a maximum of 3, the fourth call gets k = 4 and
  // fails the test.
  const int k = ++info.depvar_count;
  if (k > info.max_num_dependent_variables) {
    ad_fatal_stdout("maximum number of depdendent variables of " +
                        std::to_string(info.max_num_dependent_variables) + " exceeded \n" +
                        "use gradient_structure::set_NUM_DEPENDENT_VARIABLES(int i);\n" +
                        "to increase the number of dependent variables\n",
                    1);
  }
  // Must precede the read of ptr, so that the saved position is the one this call leaves.
  GRAD_STACK1->record_in_buffer();
  info.grad_buffer_position[k] = GRAD_STACK1->ptr;
  info.cmpdif_buffer_position(k) = fp->offset;
  // Holds the file descriptor, the same value lseek takes below.
  info.grad_file_count(k) = GRAD_STACK1->_GRADFILE_PTR;
  info.cmpdif_file_count(k) = fp->file_ptr;
  // A zero offset from SEEK_CUR returns the file position without moving it.
  info.grad_file_position(k) = ::lseek(GRAD_STACK1->_GRADFILE_PTR, 0, SEEK_CUR);
  info.cmpdif_file_position(k) = ::lseek(fp->file_ptr, 0, SEEK_CUR);
}
