// The registry of dependent variables: for each variable marked during a
// recording, the positions of both stacks and their files at that moment, from
// which the Jacobian computation replays the recording once per variable.
#pragma once

#include "containers/lvector.hpp"
#include "containers/ptr_vector.hpp"

class dependent_variables_information {
 public:
  int max_num_dependent_variables;
  int depvar_count;
  ptr_vector grad_buffer_position;
  lvector cmpdif_buffer_position;
  lvector grad_file_position;
  lvector cmpdif_file_position;
  lvector grad_file_count;
  lvector cmpdif_file_count;

  explicit dependent_variables_information(int n);
};
