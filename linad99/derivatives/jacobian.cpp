// Jacobians by repeated replay. The registry holds, for each marked variable,
// where both stacks and their files stood just after its marking entry. When
// a recording spilled, all of it is first put on file; a block read back lands
// exactly where its entries were recorded, so each replay re-enters the stack
// at the saved entry address and runs down like an ordinary sweep.
#include "derivatives/jacobian.hpp"

#include "io/text_array_io.hpp"

#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>

#include "containers/dmatrix.hpp"
#include "containers/dvector.hpp"
#include "derivatives/dependent_variables.hpp"
#include "engine/derivative_info_stack.hpp"
#include "engine/gradient_stack.hpp"
#include "engine/reverse_sweep.hpp"
#include "io/binary_array_io.hpp"

namespace {

// What had gone to file when the Jacobian was asked for.
struct spill_state {
  bool gradient_spilled;
  bool derivative_info_spilled;
  // The gradient stack ran out of room in its first file during this recording.
  bool second_file_used;
};

// When part of a stack is on file, its buffer goes there too, so that every
// replay can read back the block its dependent variable was recorded in.
spill_state put_recording_on_file() {
  grad_stack* stack = gradient_structure::GRAD_STACK1;
  DF_FILE* df = gradient_structure::fp;
  spill_state s{};
  s.gradient_spilled = ::lseek(stack->_GRADFILE_PTR, 0, SEEK_CUR) != 0;
  s.derivative_info_spilled = ::lseek(df->file_ptr, 0, SEEK_CUR) != 0;
  if (s.gradient_spilled) stack->write_grad_stack_buffer();
  if (s.derivative_info_spilled) df->write_cmpdif_stack_buffer();
  // A sweep or a reset always leaves the first file current, so being in the
  // second one now means this recording moved there.
  s.second_file_used = stack->_GRADFILE_PTR == stack->_GRADFILE_PTR2;
  return s;
}

void make_current_gradfile(grad_stack* stack, int fd) {
  stack->_GRADFILE_PTR = fd;
  stack->gradfile_name = fd == stack->_GRADFILE_PTR2 ? stack->gradfile_name2 : stack->gradfile_name1;
}

// The derivative-information stack as it stood when k was marked. The block's
// trailer gives the top at the time the block was written, which may lie above
// k's top, so the saved top is set after the read.
void reenter_derivative_info_stack(const dependent_variables_information& info, int k,
                                   const spill_state& s) {
  DF_FILE* df = gradient_structure::fp;
  df->file_ptr = static_cast<int>(info.cmpdif_file_count(k));
  if (s.derivative_info_spilled) {
    long pos = static_cast<long>(::lseek(df->file_ptr, info.cmpdif_file_position(k), SEEK_SET));
    df->read_cmpdif_stack_buffer(pos);
  }
  df->offset = df->toffset = static_cast<unsigned int>(info.cmpdif_buffer_position(k));
}

// The gradient stack with ptr just above k's marking entry, that entry and
// every one below it back at their recorded addresses. False when nothing had
// been recorded below that point.
bool reenter_gradient_stack(const dependent_variables_information& info, int k,
                            const spill_state& s) {
  grad_stack* stack = gradient_structure::GRAD_STACK1;
  auto* marked = static_cast<grad_stack_entry*>(info.grad_buffer_position[k]);
  make_current_gradfile(stack, static_cast<int>(info.grad_file_count(k)));
  if (s.gradient_spilled) {
    long pos = info.grad_file_position(k);
    stack->set_gbuffer_pointers();
    const bool in_first_file = stack->_GRADFILE_PTR == stack->_GRADFILE_PTR1;
    if (in_first_file && pos == 0 && marked <= stack->ptr_first) {
      // Marked before the first spill, below the window: the entries stayed
      // resident and no block holds them. The replay runs over the whole
      // buffer and finds the first file at its start.
      stack->ptr_first = stack->true_ptr_first;
      stack->length = stack->true_length;
      ::lseek(stack->_GRADFILE_PTR, 0, SEEK_SET);
    } else {
      // The spill that followed the marking found no room in the first file
      // and went to the start of the second.
      if (in_first_file && pos == stack->end_pos1 && s.second_file_used) {
        stack->increment_current_gradfile_ptr();
        pos = 0;
      }
      pos = static_cast<long>(::lseek(stack->_GRADFILE_PTR, pos, SEEK_SET));
      stack->read_grad_stack_buffer(pos);
    }
  }
  stack->ptr = marked;
  return stack->ptr > stack->ptr_first;
}

// The state a finished Jacobian leaves: both stacks empty and at the start of
// their files, so the next recording does not run into this one's entries.
void discard_recording() {
  reset_gradient_stack();
  gradient_structure::fp->restart();
}

// Replays the recording once per dependent variable k = 1, 2, ...: the
// gradient goes into row(k), which emit then passes on. The registrations are
// consumed, and saved values are restored, on every way out.
template <class Row, class Emit>
void replay_each_dependent(int nvar, Row row, Emit emit) {
  dependent_variables_information& info = *gradient_structure::DEPVARS_INFO;
  const int n = info.depvar_count;
  if (n == 0) return;  // nothing to replay: the recording is left as it is
  if (info.max_num_dependent_variables < n) {
    ad_fatal_stdout("maximum number of depdendent variables of " +
                        std::to_string(info.max_num_dependent_variables) + " exceeded \n" +
                        "use gradient_structure::set_NUM_DEPENDENT_VARIABLES(int i);\n" +
                        "to increase the number of dependent variables\n",
                    1);
    return;
  }
  const spill_state s = put_recording_on_file();
  const bool save_values = gradient_structure::save_var_flag;
  if (save_values) {
    gradient_structure::save_arrays();
    gradient_structure::save_variables();
  }
  for (int k = 1; k <= n; ++k) {
    reenter_derivative_info_stack(info, k, s);
    if (!reenter_gradient_stack(info, k, s)) {
      std::cerr << "warning -- calling gradcalc when no calculations generating\n"
                   "derivative information have occurred\n";
      // The rows of this and every later dependent variable stay zero.
      for (int j = k; j <= n; ++j) row(j).initialize();
      discard_recording();
      break;
    }
    --gradient_structure::GRAD_STACK1->ptr;  // onto the entry that marked k
    sweep_from_current_entry();
    copy_independent_adjoints(nvar, row(k));
    emit(row(k));
  }
  info.depvar_count = 0;
  if (save_values) {
    gradient_structure::restore_arrays();
    gradient_structure::restore_variables();
  }
}


}  // namespace

void gradient_structure::jacobcalc(int nvar, const dmatrix& jac_const) {
  dmatrix& jac = const_cast<dmatrix&>(jac_const);
  if (instances == 0) {
    jac.initialize();
    return;
  }
  if (jac.rowmin() != 1) {
    std::cerr << "Error in jacobcalc jacobian must have minimum valid index of 1\n";
    jac.initialize();
    return;
  }
  const int n = DEPVARS_INFO->depvar_count;
  if (jac.rowmax() < n) {
    std::cerr << "Error in jacobcalc jacobian must have maximumvalid index >= the number of "
                 "dependent variables \n which is "
              << n << "\n";
    jac.initialize();
    return;
  }
  // The shape is checked before anything is spilled, so a refused matrix
  // leaves the recording and its registrations ready for another call.
  for (int i = jac.rowmin(); i <= jac.rowmax(); ++i) {
    if (jac.elem(i).indexmin() != 1) {
      std::cerr << "jacobian matrix minimum column index must equal 1 for all rows\n";
      return;
    }
    if (jac.elem(i).indexmax() < nvar) {
      std::cerr << "jacobian matrix column size is less than the number of independent variables\n";
      return;
    }
  }
  replay_each_dependent(
      nvar, [&jac](int k) -> dvector& { return jac.elem(k); }, [](const dvector&) {});
}

void gradient_structure::jacobcalc(int nvar, const std::ofstream& ofs_const) {
  if (instances == 0) return;
  std::ofstream& ofs = const_cast<std::ofstream&>(ofs_const);
  dvector g(1, nvar);
  replay_each_dependent(
      nvar, [&g](int) -> dvector& { return g; },
      [&ofs](const dvector& row) {
        ofs.precision(10);
        ofs << row << std::endl;
      });
}

void gradient_structure::jacobcalc(int nvar, const uostream& uos) {
  if (instances == 0) return;
  dvector g(1, nvar);
  replay_each_dependent(
      nvar, [&g](int) -> dvector& { return g; }, [&uos](const dvector& row) { uos << row; });
}

void jacobcalc(int nvar, const dmatrix& jac) { gradient_structure::jacobcalc(nvar, jac); }
void jacobcalc(int nvar, const std::ofstream& ofs) { gradient_structure::jacobcalc(nvar, ofs); }
void jacobcalc(int nvar, const uostream& uos) { gradient_structure::jacobcalc(nvar, uos); }
