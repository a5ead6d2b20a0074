// The two singular cases of Crout's decomposition with implicit row scaling,
// shared by its plain and blocked forms: a row whose largest absolute entry
// is 0, and a pivot that is exactly 0. Private to linalg/.
#pragma once

#include "linalg/lu_decomposition.hpp"

namespace lu_pivot_rules {

// What a variant does with a row of zeros: clear the parity silently, or
// follow its singular rule.
struct zero_row_rule {
  bool clears_parity;
  singular_rule singular;
};

// The scale 1 / big of a row whose largest absolute entry is big. A row of
// zeros marks the outcome and takes the rule's scale (after clearing d, or
// after the rule's message); false when a fatal rule ended the run.
bool row_scale(double big, const zero_row_rule& rule, double& d, lu_outcome& outcome, double& scale);

// A pivot that is exactly 0 becomes tiny, or ends the run under a fatal rule
// (false then).
bool replace_zero_pivot(double& pivot, double tiny, const singular_rule& rule, lu_outcome& outcome);

}  // namespace lu_pivot_rules
