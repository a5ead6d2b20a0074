// The roles of the two independent variables of the first-derivative type:
// which of the two is taken decides which partial a new one is seeded with.
#include "special/df1_two_variable.hpp"

#include "engine/exit_hooks.hpp"

namespace {
bool role_taken[2] = {false, false};
}  // namespace

init_df1_two_variable::init_df1_two_variable(const prevariable& x) {
  role = !role_taken[0] ? 0 : !role_taken[1] ? 1 : -1;
  if (role < 0) {
    ad_fatal("Error in init_df1_two_variable -- two independent variables are already in use\n", 1);
    return;
  }
  role_taken[role] = true;
  static_cast<df1_two_variable&>(*this) =
      df1_two_variable(::value(x), role == 0 ? 1.0 : 0.0, role == 1 ? 1.0 : 0.0);
}

init_df1_two_variable::~init_df1_two_variable() {
  if (role >= 0) role_taken[role] = false;
}
