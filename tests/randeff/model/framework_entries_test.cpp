// The random-effects library's entry points for the framework: declaring
// random effects installs them in place of the framework's own.
#include <gtest/gtest.h>

#include "model/random_effects_vector.hpp"
#include "random_effects/random_effects_entry_points.hpp"

namespace {

TEST(FrameworkEntries, DeclaringRandomEffectsInstallsTheLibrarysEntries) {
  install_random_effects_entries(entries_without_random_effects());
  {
    random_effects_vector u;
    EXPECT_EQ(&random_effects_entries(), &random_effects_library_entries());
  }
  // They stay installed for the rest of the program.
  EXPECT_EQ(&random_effects_entries(), &random_effects_library_entries());
}

}  // namespace
