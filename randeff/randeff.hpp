// The random-effects library: one include for code that works with the
// second-order type. It gathers the topic headers of the type and its
// containers (df1b2/), the tape and its replay passes (tape/) and the
// operations (arith/ and the headers of the type), and the quadrature rules
// of its integrals (quadrature/).
#pragma once

#include "arith/comparisons.hpp"
#include "arith/elementary_functions.hpp"
#include "arith/function_objects.hpp"
#include "arith/matrix_functions.hpp"
#include "arith/mixed_operators.hpp"
#include "arith/positive_floors.hpp"
#include "arith/df1b2_scalar_arithmetic.hpp"
#include "arith/vector_arithmetic.hpp"
#include "arith/vector_functions.hpp"
#include "df1b2/ad_dstar.hpp"
#include "df1b2/df1b23array.hpp"
#include "df1b2/df1b2_output.hpp"
#include "df1b2/df1b2matrix.hpp"
#include "df1b2/df1b2variable.hpp"
#include "df1b2/df1b2vector.hpp"
#include "df1b2/empty_operations.hpp"
#include "df1b2/init_df1b2variable.hpp"
#include "df1b2/pool_table.hpp"
#include "linear_algebra/df1b2_linear_solve.hpp"
#include "linear_algebra/df1b2_triangular.hpp"
#include "quadrature/quadrature_rules.hpp"
#include "random_effects/init_df1b2vector.hpp"
#include "special_functions/densities.hpp"
#include "special_functions/incomplete_beta.hpp"
#include "special_functions/inverse_beta_distribution.hpp"
#include "special_functions/inverse_distributions.hpp"
#include "special_functions/log_gamma.hpp"
#include "special_functions/normal_distribution.hpp"
#include "special_functions/smooth_transforms.hpp"
#include "tape/df1b2_gradlist.hpp"
#include "tape/main_tape.hpp"
#include "tape/replay_passes.hpp"
