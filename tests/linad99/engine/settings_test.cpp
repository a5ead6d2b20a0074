// Engine settings: defaults, guarded setters and the byte counters.
#include <fvar.hpp>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "fatal_expect.hpp"

// Pins down the engine's process-wide settings and hooks: their starting values, what each setter
// accepts or refuses, and what the byte counters and exit functions do. The settings are static
// members shared by the tests of a process, so a value set in one test is seen by the next. The
// defaults must therefore be read before a test that leaves a change behind, as the one for the
// dependent variable count does by ending at 7. Checks that end the process or need an engine to
// appear present run as death tests.
TEST(EngineSettings, DefaultsAreTheDocumentedOnes) {
  EXPECT_EQ(gradient_structure::GRADSTACK_BUFFER_SIZE, 40000);
  EXPECT_EQ(gradient_structure::CMPDIF_BUFFER_SIZE, 1400000);
  EXPECT_EQ(gradient_structure::MAX_DLINKS, 5000);
  EXPECT_EQ(gradient_structure::NUM_RETURN_ARRAYS, 25);
  EXPECT_EQ(gradient_structure::RETURN_ARRAYS_SIZE, 70);
  EXPECT_EQ(gradient_structure::MAX_NVAR_OFFSET, 500u);
  EXPECT_EQ(gradient_structure::NUM_DEPENDENT_VARIABLES, 200);
  // Dividing before multiplying rounds down to whole pages: 1003 pages of 4096 bytes give 125 *
  // 4096 = 512000, not 513536. The comparisons below are exact, so the order matters.
  const std::size_t eighth = static_cast<std::size_t>(::sysconf(_SC_PHYS_PAGES)) / 8 *
                             static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  EXPECT_EQ(gradient_structure::SPILL_MEMORY_LIMITS.gradient_stack_bytes, eighth);
  EXPECT_EQ(gradient_structure::SPILL_MEMORY_LIMITS.derivative_info_bytes, eighth);
}

// The suffix of the temporary file names is the process's own: its pid, a
// random part and ".tmp", the same for every file of the process, and new in
// a forked child.
TEST(EngineSettingsDeathTest, RandomPartIsUniqueToTheProcess) {
  fill_ad_random_part();
  const std::string mine = ad_random_part;
  EXPECT_THAT(mine, ::testing::MatchesRegex(std::to_string(::getpid()) + "-[0-9a-f]{8}\\.tmp"));
  // A repeated call in the same process must keep the name, or files created earlier and later
  // would differ in suffix.
  fill_ad_random_part();
  EXPECT_EQ(ad_random_part, mine);
  // The child compares its suffix with the parent's and reports through its exit status. The rfind
  // from position 0 is a prefix test, so the child's own pid must come first.
  EXPECT_EXIT(
      {
        fill_ad_random_part();
        const std::string child = ad_random_part;
        std::exit(child.rfind(std::to_string(::getpid()) + "-", 0) == 0 && child != mine ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(EngineSettings, SettersTakeEffectBeforeAnEngineExists) {
  gradient_structure::set_MAX_DLINKS(10000);
  EXPECT_EQ(gradient_structure::MAX_DLINKS, 10000);
  gradient_structure::set_GRADSTACK_BUFFER_SIZE(100);
  EXPECT_EQ(gradient_structure::GRADSTACK_BUFFER_SIZE, 100);
  gradient_structure::set_SPILL_MEMORY_LIMITS({1000, 2000});
  EXPECT_EQ(gradient_structure::SPILL_MEMORY_LIMITS.gradient_stack_bytes, 1000u);
  EXPECT_EQ(gradient_structure::SPILL_MEMORY_LIMITS.derivative_info_bytes, 2000u);
  // The settings outlive the test, so later tests in the process need these values put back.
  gradient_structure::set_MAX_DLINKS(5000);
  gradient_structure::set_GRADSTACK_BUFFER_SIZE(40000);
  gradient_structure::set_SPILL_MEMORY_LIMITS({});
}

TEST(EngineSettingsDeathTest, GuardedSettersRefuseOnceAnEngineExists) {
  struct Case {
    const char* name;
    void (*set)();
  };
  // Lambdas without captures convert to the plain function pointers that the table holds.
  const Case cases[] = {
      {"NUM_RETURN_ARRAYS", [] { gradient_structure::set_NUM_RETURN_ARRAYS(3); }},
      {"MAX_DLINKS", [] { gradient_structure::set_MAX_DLINKS(3); }},
      {"MAX_NVAR_OFFSET", [] { gradient_structure::set_MAX_NVAR_OFFSET(3); }},
      {"GRADSTACK_BUFFER_SIZE", [] { gradient_structure::set_GRADSTACK_BUFFER_SIZE(3); }},
      {"CMPDIF_BUFFER_SIZE", [] { gradient_structure::set_CMPDIF_BUFFER_SIZE(3); }},
      {"SPILL_MEMORY_LIMITS", [] { gradient_structure::set_SPILL_MEMORY_LIMITS({3, 3}); }},
  };
  for (const Case& c : cases) {
    std::string expected = std::string("Error -- variable '") + c.name +
                           "' must be set before\ndeclaration of gradient_structure object.\n";
    // Setting the instance count to 1 makes the setters see an engine without building one.
    EXPECT_FATAL(
        {
          gradient_structure::instances = 1;
          c.set();
        },
        1, expected)
        << c.name;
  }
}

TEST(EngineSettingsDeathTest, ArrayBlockSizeIsNeverSetThroughASetter) {
  EXPECT_FATAL(gradient_structure::set_ARRAY_MEMBLOCK_SIZE(5), 1,
               " This is not the way to set the ARRAY_MEMBLOCK_SIZE -- sorry\n"
                                   " You set it by declaring the number of bytes you want in the\n"
                                   " declaration  gradient_structure gs(num_bytes)\n"
                                   " in your program .. the default value is 100000L\n");
}

TEST(EngineSettings, NonPositiveDependentVariableCountIsReportedAndStoredAsOne) {
  // Capture starts before the call because the message is written during it; unlike the guarded
  // setters, this one returns and stores 1 in place of 0.
  testing::internal::CaptureStderr();
  gradient_structure::set_NUM_DEPENDENT_VARIABLES(0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            " Error in gradient_structure::set_NUM_DEPENDENT_VARIABLES(int i)\n"
            " value of i must be >= 1\n");
  EXPECT_EQ(gradient_structure::NUM_DEPENDENT_VARIABLES, 1);
  gradient_structure::set_NUM_DEPENDENT_VARIABLES(7);
  EXPECT_EQ(gradient_structure::NUM_DEPENDENT_VARIABLES, 7);
}

TEST(EngineSettings, BytesWrittenCountsOnlySinceTheLastCall) {
  gradient_structure::TOTAL_BYTES = 960;
  EXPECT_EQ(gradient_structure::NUM_GRADSTACK_BYTES_WRITTEN(), 960);
  // Nothing was added since the previous call, so the difference is 960 - 960 = 0, while the
  // running total below stays 960.
  EXPECT_EQ(gradient_structure::NUM_GRADSTACK_BYTES_WRITTEN(), 0);
  EXPECT_EQ(gradient_structure::totalbytes(), 960);
}

TEST(EngineHooksDeathTest, ExitHookStartsBoundToExit) {
  EXPECT_EXIT(ad_exit(7), ::testing::ExitedWithCode(7), "");
  // A null pointer counts as a failed allocation and ends the process with status 21.
  EXPECT_FATAL(memory_allocate_error("buffer", nullptr), 21, " Error trying to allocate buffer\n");
}

TEST(EngineHooks, SharedLibraryHookPrintsAndReturns) {
  testing::internal::CaptureStdout();
  // This hook must return, otherwise the captured text could not be compared.
  spdll_exit(3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " Exception -- error code 3\n Pause");
  memory_allocate_error("buffer", &ctlc_flag);  // a valid pointer: nothing happens
}
