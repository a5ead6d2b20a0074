// The engine's life cycle: construction and destruction, its options, the
// ring of temporaries, the slot pool, dependent-variable registration, the
// reverse sweep's own cases and the clean-up of temporary files.
#include <fvar.hpp>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <utility>
#include <vector>
#include <unistd.h>

#include "fatal_expect.hpp"
#include "gradient_check.hpp"
#include "memory_limit.hpp"
#include "temp_file_names.hpp"

namespace {

// Sets the command line the engine's options are read from.
class CommandLine {
 public:
  // The strings are moved into args_ first, because argv_ holds raw pointers into their
  // characters. Changing args_ or copying the object afterwards would leave pointers that belong
  // to other storage.
  explicit CommandLine(std::vector<std::string> args) : args_(std::move(args)) {
    for (std::string& a : args_) argv_.push_back(a.data());
    ad_comm_base::argc = static_cast<int>(argv_.size());
    // Taken after the loop, since push_back may move the pointer array. The array has no closing
    // null, so argc is its bound.
    ad_comm_base::argv = argv_.data();
  }
  // The globals are cleared because the arrays die with this object, and an engine built later
  // would otherwise read its options through dangling pointers.
  ~CommandLine() {
    ad_comm_base::argc = 0;
    ad_comm_base::argv = nullptr;
  }

 private:
  std::vector<std::string> args_;
  std::vector<char*> argv_;
};

// ADTMP must be set: building a std::string from a null pointer is undefined.
std::string temp_dir() { return std::getenv("ADTMP"); }

// This process's names for the stems.
std::vector<std::string> temp_names(std::initializer_list<const char*> stems) {
  // The suffix is read at the time of the call, so call this while ad_random_part is still the
  // value the files were named with.
  std::vector<std::string> names;
  for (const char* stem : stems) names.push_back(std::string(stem) + "." + ad_random_part);
  return names;
}

}  // namespace

TEST(EngineLifecycleDeathTest, SecondEngineIsRefused) {
  gradient_structure engine;
  EXPECT_FATAL(gradient_structure second, 1,
               "More than one gradient_structure object has been declared.\n"
               "  Only one gradient_structure object can exist. Check the scope\n"
               "  of the objects declared.\n");
}

TEST(EngineLifecycle, DestructionNullsEverythingAndAllowsANewEngine) {
  // The second round shows that the first destructor really released the single-engine count; if
  // it were left at 1, construction would be refused.
  for (int round = 0; round < 2; ++round) {
    {
      gradient_structure engine;
      EXPECT_EQ(gradient_structure::instances, 1);
      // The match is unordered but complete: a missing file fails it, and so does an extra one in
      // the directory.
      EXPECT_THAT(temp_files_in(temp_dir()),
                  ::testing::UnorderedElementsAreArray(temp_names({"gradfil1", "gradfil2",
                                                                   "varssave", "cmpdiff"})));
      dvariable x = 1.5;
      EXPECT_EQ(value(x), 1.5);
    }
    // Checked once the inner scope has destroyed both x and the engine, so the statics show what
    // the destructor leaves behind.
    EXPECT_EQ(gradient_structure::instances, 0);
    EXPECT_EQ(gradient_structure::GRAD_STACK1, nullptr);
    EXPECT_EQ(gradient_structure::GRAD_LIST, nullptr);
    EXPECT_EQ(gradient_structure::fp, nullptr);
    EXPECT_EQ(gradient_structure::ARR_LIST1, nullptr);
    EXPECT_EQ(gradient_structure::INDVAR_LIST, nullptr);
    EXPECT_EQ(gradient_structure::DEPVARS_INFO, nullptr);
    EXPECT_EQ(gradient_structure::RETURN_ARRAYS, nullptr);
    EXPECT_THAT(temp_files_in(temp_dir()), ::testing::IsEmpty());
  }
}

TEST(EngineLifecycleDeathTest, SettersAreRefusedWhileAnEngineLives) {
  gradient_structure engine;
  EXPECT_FATAL(gradient_structure::set_MAX_DLINKS(10000), 1,
               "Error -- variable 'MAX_DLINKS' must be set before\n"
               "declaration of gradient_structure object.\n");
}

TEST(EngineLifecycleDeathTest, ExitThroughTheHookRemovesTheTemporaryFiles) {
  auto exit_with_engine_alive = [] {
    // A raw pointer has no destructor to run at exit, so the files can disappear only through the
    // clean-up that ad_exit itself triggers.
    static gradient_structure* engine = new gradient_structure;
    (void)engine;
    ad_exit(3);
  };
  EXPECT_EXIT(exit_with_engine_alive(), ::testing::ExitedWithCode(3), "");
  // The parent built no engine here, so any file found would be one the exiting child left behind.
  EXPECT_THAT(temp_files_in(temp_dir()), ::testing::IsEmpty());
}

// A death test's child inherits the engine and its files; its exit removes
// only what it created itself.
TEST(EngineLifecycleDeathTest, ForkedChildLeavesTheParentsFilesInPlace) {
  gradient_structure engine;
  EXPECT_EXIT(ad_exit(0), ::testing::ExitedWithCode(0), "");
  // The second child destroys the inherited stack explicitly, which is the path that normally
  // removes its files. The pointer is then nulled so that the exit clean-up does not meet a
  // deleted object.
  EXPECT_EXIT(
      {
        delete gradient_structure::GRAD_STACK1;
        gradient_structure::GRAD_STACK1 = nullptr;
        ad_exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  // Runs in the parent after both children have ended; its four files must still be there under
  // the same suffix.
  EXPECT_THAT(temp_files_in(temp_dir()),
              ::testing::UnorderedElementsAreArray(
                  temp_names({"gradfil1", "gradfil2", "varssave", "cmpdiff"})));
}

TEST(EngineOptions, CommandLineSizesTakeEffect) {
  CommandLine line({"prog", "-mdl", "2000", "-mno", "7", "-ndv", "50"});
  gradient_structure engine;
  // The values are chosen to be recognisable: 50, for instance, differs from the 200 that an
  // engine uses when -ndv is ignored.
  EXPECT_EQ(gradient_structure::MAX_DLINKS, 2000);
  EXPECT_EQ(gradient_structure::MAX_NVAR_OFFSET, 7u);
  EXPECT_EQ(gradient_structure::NUM_DEPENDENT_VARIABLES, 50);
}

TEST(EngineOptions, BadDependentVariableCountIsIgnoredWithAWarning) {
  struct Case {
    std::vector<std::string> args;
    const char* warning;
  };
  const Case cases[] = {
      {{"prog", "-ndv", "0"}, "Usage -ndv option needs positive integer  -- ignored\n"},
      {{"prog", "-ndv"}, "Usage -ndv option needs integer  -- ignored\n"},
  };
  for (const Case& c : cases) {
    CommandLine line(c.args);
    // Capture starts before construction because the options are read, and the warning written,
    // inside the constructor. It ends after destruction, so stray output from either would fail
    // the comparison.
    testing::internal::CaptureStderr();
    {
      gradient_structure engine;
      // A zero count and a missing count both leave the default of 200 in force, and construction
      // carries on.
      EXPECT_EQ(gradient_structure::NUM_DEPENDENT_VARIABLES, 200);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.warning);
  }
}

TEST(EngineOptionsDeathTest, SizeOptionsNeedExactlyOneValue) {
  // The command line is declared before the engine so that it outlives it and the argument
  // pointers stay valid throughout.
  auto construct_with = [](std::vector<std::string> args) {
    CommandLine line(std::move(args));
    gradient_structure engine;
  };
  EXPECT_FATAL(construct_with({"prog", "-mno", "1", "2"}), 1,
               "Wrong number of options to -mno -- must be 1 you have 2\n");
  EXPECT_FATAL(construct_with({"prog", "-mdl", "1", "2"}), 1,
               "Wrong number of options to -mdl -- must be 1 you have 2\n");
}

TEST(ReturnRing, TemporariesAreReusedCyclicallyWithinALevel) {
  gradient_structure engine;
  dvariable x = 1.0;
  dvariable* level = gradient_structure::RETURN_ARRAYS[0];
  // The sum returns a reference into the ring, so its address identifies the slot. The first
  // result lands in slot 1, not 0, because the position advances before the slot is used.
  prevariable* first = &(x + 1.0);
  EXPECT_EQ(first, &level[1]);
  for (int k = 2; k <= 69; ++k) EXPECT_EQ(&(x + double(k)), &level[k]);
  // The level has 70 slots: results 2 to 69 take the slots of the same number, and the 70th wraps
  // round to slot 0.
  EXPECT_EQ(&(x + 70.0), &level[0]);
  prevariable& r71 = x + 71.0;
  EXPECT_EQ(&r71, first);
  // The slot held 1 + 1 = 2 and now holds 1 + 71 = 72. A reference to a temporary is therefore
  // good for only 69 further results on its level.
  EXPECT_EQ(value(*first), 72.0);
}

TEST(ReturnRing, LevelsKeepTheirCallersTemporaries) {
  gradient_structure engine;
  dvariable x = 1.0;
  prevariable& outer = x + 1.0;
  RETURN_ARRAYS_INCREMENT();
  // 200 results go round a 70-slot level more than twice. Without the increment above they would
  // overwrite the slot that outer refers to.
  for (int k = 0; k < 200; ++k) x + double(k);
  RETURN_ARRAYS_DECREMENT();
  EXPECT_EQ(value(outer), 2.0);
  // The decrement also restores the caller's position in its level, so the next result takes the
  // slot right after outer.
  EXPECT_EQ(&(x + 3.0), &outer + 1);
}

TEST(ReturnRingDeathTest, UnmatchedLevelsExitWith24) {
  gradient_structure engine;
  auto nest = [] {
    // The engine starts on its first level, and 25 increments with no decrement run past the last
    // one.
    for (int k = 0; k < 25; ++k) RETURN_ARRAYS_INCREMENT();
  };
  EXPECT_FATAL(nest(), 24,
               " Overflow in RETURN_ARRAYS stack -- Increase NUM_RETURN_ARRAYS\n"
               " There may be a RETURN_ARRAYS_INCREMENT()\n"
               " which is not matched by a RETURN_ARRAYS_DECREMENT()\n");
  // The overflow above ended a child process, so this process is still on the first level and a
  // single decrement goes below it.
  EXPECT_FATAL(RETURN_ARRAYS_DECREMENT(), 24,
               " Error -- RETURN_ARRAYS_PTR < 0  \n"
               " There must be a RETURN_ARRAYS_DECREMENT()\n"
               " which is not matched by a RETURN_ARRAYS_INCREMENT()\n");
}

TEST(ReturnRing, KeepsTheLevelSizeItWasBuiltWith) {
  gradient_structure engine;
  // Unlike set_MAX_DLINKS, this setter is accepted while an engine lives. The ring must go on
  // wrapping at the size it was allocated with, or it would run off the end of its level.
  gradient_structure::set_RETURN_ARRAYS_SIZE(500);
  dvariable x = 1.0;
  // 1000 results are fourteen rounds of 70 and 20 more, so the position wraps many times before it
  // is checked.
  for (int k = 0; k < 1000; ++k) x + 1.0;
  EXPECT_GE(gradient_structure::RETURN_PTR, gradient_structure::RETURN_ARRAYS[0]);
  EXPECT_LT(gradient_structure::RETURN_PTR, gradient_structure::RETURN_ARRAYS[0] + 70);
  // The setting is static and outlives the engine, so the default is put back for tests that
  // follow in the same process.
  gradient_structure::set_RETURN_ARRAYS_SIZE(70);
}

TEST(SlotPool, FreedSlotIsReusedFirst) {
  gradient_structure engine;
  double* address;
  {
    // The inner scope ends a's life before b is created, so b must get the slot that was freed
    // last.
    dvariable a;
    address = a.xadr();
  }
  dvariable b;
  EXPECT_EQ(b.xadr(), address);
}

TEST(SlotPoolDeathTest, ExhaustionIsReported) {
  gradient_structure engine;
  auto hold_too_many = [] {
    std::vector<std::unique_ptr<dvariable>> held;
    // One more than the 3250 variables that the next test shows to fit.
    for (int k = 0; k < 3251; ++k) held.push_back(std::make_unique<dvariable>());
  };
  EXPECT_FATAL(hold_too_many(), 1, "Need to increase the maximum number of dlinks\n");
}

TEST(SlotPool, HoldsAllButTheRingsSlots) {
  gradient_structure engine;
  std::vector<std::unique_ptr<dvariable>> held;
  for (int k = 0; k < 3250; ++k) held.push_back(std::make_unique<dvariable>());
  // The pool has 5000 links in total. Holding 3250 leaves 1750, which is 25 ring levels of 70
  // slots each.
  EXPECT_EQ(gradient_structure::GRAD_LIST->nlinks, 5000u);
}

TEST(DependentVariablesDeathTest, RegistryOverflowIsReportedOnStandardOutput) {
  gradient_structure engine;
  dvariable x = 1.0;
  auto register_too_many = [&x] {
    // The same variable is registered each time: every call counts as a new entry, so the 201st
    // exceeds the default of 200.
    for (int k = 0; k < 201; ++k) gradient_structure::save_dependent_variable_position(x);
  };
  EXPECT_FATAL_STDOUT(register_too_many(), 1,
                      "maximum number of depdendent variables of 200 exceeded \n"
                      "use gradient_structure::set_NUM_DEPENDENT_VARIABLES(int i);\n"
                      "to increase the number of dependent variables\n");
}

TEST(DependentVariables, RegistrationStoresTheStackPosition) {
  gradient_structure engine;
  dvariable x = 1.0;
  gradient_structure::save_dependent_variable_position(x);
  gradient_structure::save_dependent_variable_position(x);
  const dependent_variables_information& info = *gradient_structure::DEPVARS_INFO;
  EXPECT_EQ(info.depvar_count, 2);
  // Positions are indexed from 1. Nothing is recorded between the two calls, so both entries hold
  // the same stack position, which is also the current one.
  EXPECT_EQ(info.grad_buffer_position[1], gradient_structure::GRAD_STACK1->ptr);
  EXPECT_EQ(info.grad_buffer_position[2], info.grad_buffer_position[1]);
  EXPECT_EQ(info.grad_file_count(1), gradient_structure::GRAD_STACK1->_GRADFILE_PTR1);
}

class SweepFixture : public ::testing::Test {
 protected:
  // Built before the test body and destroyed after the body's locals, so variables give back their
  // slots while the engine still exists.
  std::unique_ptr<gradient_structure> engine = std::make_unique<gradient_structure>();
};

TEST_F(SweepFixture, EmptyRecordingGivesZeroGradient) {
  independent_variables start(1, 2);
  start(1) = 1;
  start(2) = 2;
  dvar_vector x(start);
  dvector g(1, 2);
  // Filled with a value that cannot be the answer, so the zeros below must have been written by
  // gradcalc.
  g = 5.0;
  gradcalc(2, g);
  EXPECT_EQ(g(1), 0.0);
  EXPECT_EQ(g(2), 0.0);
}

TEST_F(SweepFixture, ZeroVariablesRunsTheSweepAndLeavesTheGradientAlone) {
  dvariable x = 2.0;
  dvariable y = x * x;
  dvector g(1, 2);
  g = 5.0;
  // With no variables there is nothing to write into g, yet the sweep still consumes the recording
  // and returns the stack to its start.
  gradcalc(0, g);
  EXPECT_EQ(g(1), 5.0);
  EXPECT_EQ(gradient_structure::GRAD_STACK1->ptr, gradient_structure::GRAD_STACK1->ptr_first);
}

TEST_F(SweepFixture, WrongCountsAreFatal) {
  independent_variables start(1, 2);
  dvar_vector x(start);
  dvariable f = x(1) * x(2);
  dvector short_g(1, 1);
  // Two independent variables were declared, so asking for 3 fails the count check before the
  // length of the gradient is looked at.
  EXPECT_FATAL(gradcalc(3, short_g), 1, "nvar != NVAR in gradcalc\n");
  // Raised by hand to get past the count check and reach the size check, where one element is too
  // few for 3 variables. It is put back to 2 below to agree with x again.
  gradient_structure::NVAR = 3;
  EXPECT_FATAL(gradcalc(3, short_g), 1,
               "gradient vector size is less than the number of variables\n");
  gradient_structure::NVAR = 2;
}

TEST_F(SweepFixture, SavingKeepsValuesAcrossTheSweep) {
  for (int save : {1, 0}) {
    save ? gradient_structure::set_YES_SAVE_VARIABLES_VALUES()
         : gradient_structure::set_NO_SAVE_VARIABLES_VALUES();
    independent_variables start(1, 2);
    start(1) = 2;
    start(2) = 3;
    dvar_vector x(start);
    dvariable p = x(1) * x(2);
    // f = x1 * x2 + x1 at (2, 3), so the derivatives are 3 + 1 = 4 and 2. The product is a named
    // variable so that its value can be read after the sweep.
    dvariable f = p + x(1);
    dvector g(1, 2);
    gradcalc(2, g);
    EXPECT_EQ(g(1), 4.0);
    EXPECT_EQ(g(2), 2.0);
    if (save) {
      EXPECT_EQ(value(p), 6.0);
      EXPECT_EQ(value(x(1)), 2.0);
    } else {
      EXPECT_EQ(value(x(1)), 4.0);  // the cell now holds its adjoint
    }
  }
  gradient_structure::set_NO_SAVE_VARIABLES_VALUES();
}

TEST(SweepAfterResetDeathTest, ValueSaveFileFailureIsFatal) {
  auto sweep_with_unreadable_save_file = [] {
    gradient_structure engine;
    gradient_structure::set_YES_SAVE_VARIABLES_VALUES();
    // Marks the saved values as lying in the file, so restore_arrays reads from the descriptor,
    // which has just been closed. No sweep is needed to reach the error.
    gradient_structure::save_var_file_flag = 1;
    ::close(gradient_structure::GRAD_STACK1->_VARSSAV_PTR);
    gradient_structure::restore_arrays();
  };
  EXPECT_FATAL(sweep_with_unreadable_save_file(), 1,
               "Error reading the array memory block save file ");
}

TEST(SweepDeathTest, ValueSaveFileThatCannotBeWrittenEndsTheRun) {
  auto sweep_without_room_for_the_saved_values = [] {
    // The 900000 doubles held below take 7,200,000 bytes, so a copy of the values is far larger
    // than the 1 MiB of growth allowed later.
    gradient_structure engine(8000000);
    gradient_structure::set_YES_SAVE_VARIABLES_VALUES();
    independent_variables start(1, 1);
    start(1) = 2.0;
    dvar_vector x(start);
    dvar_vector held(1, 900000);  // the values to save fill most of the arena
    dvariable f = x(1) * x(1);
    // Memory for a copy cannot be had, so the values go to the save file,
    // which is open for reading only.
    grad_stack& stack = *gradient_structure::GRAD_STACK1;
    ::dup2(::open(stack.var_store_file_name.c_str(), O_RDONLY), stack._VARSSAV_PTR);
    // Set only after the engine and the vectors exist, since they need their own memory first;
    // from here on the large copy made by the sweep is what fails.
    data_growth_limit limit(1 << 20);
    dvector g(1, 1);
    gradcalc(1, g);
  };
  EXPECT_FATAL(sweep_without_room_for_the_saved_values(), 1,
               "Error writing the array memory block save file ");
}

// A gradient file that lost its blocks, or can no longer be read, would
// replay stale entries into a gradient reported as good.
TEST(SweepDeathTest, GradientFileReadErrorEndsTheRun) {
  struct Case {
    void (*damage)(grad_stack& stack);
    const char* message;
  };
  const Case cases[] = {
      {[](grad_stack& stack) { ::ftruncate(stack._GRADFILE_PTR1, 0); },
       "End of file encountered trying to read temporary gradient file\n"},
      {[](grad_stack& stack) {
         // The same file at the same position, open for writing only.
         const int write_only = ::open(stack.gradfile_name1.c_str(), O_WRONLY);
         ::lseek(write_only, ::lseek(stack._GRADFILE_PTR1, 0, SEEK_CUR), SEEK_SET);
         ::dup2(write_only, stack._GRADFILE_PTR1);
       },
       "IO error trying to read temporary gradient file\n"},
  };
  for (const Case& c : cases) {
    auto sweep_damaged_recording = [&c] {
      // The 200 additions below overrun a buffer of 100 entries, so at least one block has been
      // written out and must be read back by the sweep.
      gradient_structure::set_GRADSTACK_BUFFER_SIZE(100);
      gradient_structure engine;
      independent_variables start(1, 1);
      start(1) = 2.0;
      dvar_vector x(start);
      dvariable s = 0.0;
      for (int k = 0; k < 200; ++k) s += x(1);
      // The damage comes between recording and sweep: the spill writes have succeeded, and the
      // first read back is what meets it.
      c.damage(*gradient_structure::GRAD_STACK1);
      dvector g(1, 1);
      gradcalc(1, g);
    };
    EXPECT_FATAL(sweep_damaged_recording(), 1, c.message);
  }
}

TEST(SweepAfterReset, ResetAfterASpilledRecordingStartsAfresh) {
  gradient_structure::set_GRADSTACK_BUFFER_SIZE(16);
  {
    gradient_structure engine;
    independent_variables start(1, 2);
    start(1) = 2;
    start(2) = 3;
    dvar_vector x(start);
    dvariable s = 0.0;
    for (int k = 0; k < 100; ++k) s = s + x(1) * x(2);
    // Makes sure the recording did spill; otherwise the reset below would not be tested with
    // blocks already written.
    EXPECT_GT(gradient_structure::TOTAL_BYTES, 0);
    reset_gradient_stack();
    // f = x1 * x2 + x2 at (2, 3) has derivatives 3 and 2 + 1 = 3. Entries left over from the
    // discarded sum would show up here as larger numbers.
    dvariable f = x(1) * x(2) + x(2);
    dvector g(1, 2);
    gradcalc(2, g);
    EXPECT_EQ(g(1), 3.0);
    EXPECT_EQ(g(2), 3.0);
  }
  gradient_structure::set_GRADSTACK_BUFFER_SIZE(40000);
}

// Every recording writes the spill files over from their start, the later
// ones through the mapping of what the files already hold: recorded again
// and again, an objective of vector and scalar operations gives exactly the
// gradient of its unspilled recording, and the files keep their sizes;
// so do the blocks kept in memory (the default), in the files alone, or
// split between the two (three blocks of each stack in memory).
TEST(SweepAfterSpill, RepeatedRecordingsGiveTheUnspilledGradientAndKeepTheFileSizes) {
  struct Rounds {
    std::vector<dvector> gradients;
    std::vector<std::pair<off_t, off_t>> file_sizes;  // gradient file, information file
  };
  // Makes one engine with the given buffer sizes and memory limits, records and sweeps the same
  // objective four times, then restores the defaults once that engine is gone.
  auto record_rounds = [](long gradient_entries, long information_bytes, const spill_memory_limits& limits) {
    gradient_structure::set_GRADSTACK_BUFFER_SIZE(gradient_entries);
    gradient_structure::set_CMPDIF_BUFFER_SIZE(information_bytes);
    gradient_structure::set_SPILL_MEMORY_LIMITS(limits);
    Rounds rounds;
    {
      gradient_structure engine(1000000);
      dvector t(1, 300);
      for (int i = 1; i <= 300; ++i) t(i) = 0.01 * i;
      independent_variables start(1, 3);
      start(1) = 0.5;
      start(2) = -0.2;
      start(3) = 1.5;
      // Through the stacks' descriptors: the first blocks are kept in memory.
      auto size_of = [](int fd) {
        struct stat st;
        // A failed fstat gives -1, which neither the zero check on the unspilled run nor the
        // greater-than-zero check on the spilled ones accepts.
        return ::fstat(fd, &st) == 0 ? st.st_size : off_t(-1);
      };
      for (int round = 0; round < 4; ++round) {
        // Rebuilt from start every round, because a sweep without saved values leaves adjoints in
        // the variables' cells.
        dvar_vector x(start);
        dvar_vector y = x(1) * t + x(2);
        dvariable f = sum(elem_prod(y, exp(y)));
        for (int i = 1; i <= 300; ++i) f += y(i) * x(3);
        dvector g(1, 3);
        gradcalc(3, g);
        rounds.gradients.push_back(g);
        rounds.file_sizes.emplace_back(size_of(gradient_structure::GRAD_STACK1->_GRADFILE_PTR1),
                                       size_of(gradient_structure::fp->file_ptr));
      }
    }
    gradient_structure::set_GRADSTACK_BUFFER_SIZE(40000);
    gradient_structure::set_CMPDIF_BUFFER_SIZE(1400000);
    gradient_structure::set_SPILL_MEMORY_LIMITS({});
    return rounds;
  };
  const Rounds unspilled = record_rounds(40000, 1400000, {});
  // Confirms that the reference run wrote nothing to either file; if it had spilled, the
  // comparison would prove nothing.
  EXPECT_EQ(unspilled.file_sizes[0], std::make_pair(off_t(0), off_t(0)));
  // In order: the default limits, no memory at all, and three blocks of each stack. An entry is 48
  // bytes, so the last is 3 * 100 * 48 = 14400 bytes for the gradient stack and 6000 for the
  // information stack.
  const spill_memory_limits placements[] = {{}, {0, 0}, {3 * 100 * sizeof(grad_stack_entry), 3 * 2000}};
  for (const spill_memory_limits& limits : placements) {
    SCOPED_TRACE(limits.gradient_stack_bytes);
    const Rounds spilled = record_rounds(100, 2000, limits);
    EXPECT_GT(spilled.file_sizes[0].first, 0);
    EXPECT_GT(spilled.file_sizes[0].second, 0);
    for (int round = 0; round < 4; ++round) {
      for (int i = 1; i <= 3; ++i) {
        // Compared exactly, without a tolerance: where the blocks are kept must not change the
        // order of the arithmetic, so not even the last bit may differ.
        EXPECT_EQ(spilled.gradients[round](i), unspilled.gradients[0](i)) << round << " " << i;
        EXPECT_EQ(unspilled.gradients[round](i), unspilled.gradients[0](i)) << round << " " << i;
      }
      EXPECT_EQ(spilled.file_sizes[round], spilled.file_sizes[0]) << round;
    }
  }
}

TEST(TwoEntryRecords, ThreeAndFourOperandsReplayAcrossASpill) {
  // The large buffer holds the whole recording and the small one forces the spill; both must give
  // the same gradient.
  for (long buffer : {40000L, 4L}) {
    gradient_structure::set_GRADSTACK_BUFFER_SIZE(buffer);
    {
      gradient_structure engine;
      independent_variables start(1, 4);
      for (int i = 1; i <= 4; ++i) start(i) = i;
      dvar_vector x(start);
      grad_stack* stack = gradient_structure::GRAD_STACK1;
      // r3 = 2a + 3b + 5c, r4 = 7a + 11b + 13c + 17d, f = r3 + r4: pushed so
      // that with a buffer of 4 entries a spill falls between the halves.
      dvariable r3, r4;
      // The entries are pushed by hand with fixed multipliers and r3 and r4 are never given
      // values, so the gradient depends on the multipliers alone.
      stack->set_gradient_stack(default_evaluation3ind, r3.xadr(), x(1).xadr(), 2.0, x(2).xadr(),
                                3.0, x(3).xadr(), 5.0);
      stack->set_gradient_stack(default_evaluation4ind, r4.xadr(), x(1).xadr(), 7.0, x(2).xadr(),
                                11.0, x(3).xadr(), 13.0, x(4).xadr(), 17.0);
      dvariable f = r3 + r4;
      dvector g(1, 4);
      gradcalc(4, g);
      // Each derivative adds the multipliers of both records: 2 + 7 = 9, 3 + 11 = 14, 5 + 13 = 18,
      // and 17 from the second record alone.
      EXPECT_EQ(g(1), 9.0) << buffer;
      EXPECT_EQ(g(2), 14.0) << buffer;
      EXPECT_EQ(g(3), 18.0) << buffer;
      EXPECT_EQ(g(4), 17.0) << buffer;
    }
    gradient_structure::set_GRADSTACK_BUFFER_SIZE(40000);
  }
}

TEST(TwoEntryRecords, ResultOfAFourOperandRecordCanBeDifferentiatedDirectly) {
  gradient_structure engine;
  independent_variables start(1, 4);
  dvar_vector x(start);
  dvariable r;
  // Here the two-entry record is the newest thing on the stack, so the sweep must start from r
  // itself, not from a later addition as in the test above. Each operand's multiplier equals its
  // index, which is then its derivative.
  gradient_structure::GRAD_STACK1->set_gradient_stack(default_evaluation4ind, r.xadr(), x(1).xadr(),
                                                      1.0, x(2).xadr(), 2.0, x(3).xadr(), 3.0,
                                                      x(4).xadr(), 4.0);
  dvector g(1, 4);
  gradcalc(4, g);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(g(i), double(i));
}

TEST(DefaultRoutines, ZeroSecondMultiplierLeavesTheSecondSlotAlone) {
  gradient_structure engine;
  independent_variables start(1, 1);
  dvar_vector x(start);
  dvariable r;
  // The second address is null, so default_evaluation must not touch it when its multiplier is 0;
  // adding even a zero there would write through the null pointer.
  gradient_structure::GRAD_STACK1->set_gradient_stack(default_evaluation, r.xadr(), x(1).xadr(),
                                                      2.5, nullptr, 0.0);
  dvector g(1, 1);
  gradcalc(1, g);
  EXPECT_EQ(g(1), 2.5);
}

TEST(DefaultRoutines, GradChkReportsTheOffset) {
  gradient_structure engine;
  testing::internal::CaptureStdout();
  grad_chk();
  // Initialising from a constant records one entry, and the offset is reported in bytes: one entry
  // of 48.
  dvariable x = 1.0;
  grad_chk();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " 0 offset in gradstack \n48 offset in gradstack \n");
}
