// The sleep call, the out-of-memory handler, the index-error reporter and
// the build marks.
#include <gtest/gtest.h>

#include <fvar.hpp>

#include <chrono>
#include <cstdint>
#include <new>

#include "fatal_expect.hpp"

namespace {

const char* out_of_memory =
    "Memory allocation error -- Perhaps you are trying to allocate too much memory in your "
    "program \n";

void some_handler() {}

[[maybe_unused]] void allocate_too_much() {
  ad_set_new_handler();
  void* p = ::operator new(SIZE_MAX / 2);
  ::operator delete(p);
}

void handler_with_a_returning_exit_hook() {
  ad_exit = [](int) {};
  adnewhandler();
}

}  // namespace

TEST(ADSleep, SuspendsForTheGivenSecondsAndIgnoresNegativeCounts) {
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ADSleep(0), 0);
  EXPECT_EQ(ADSleep(-5), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_EQ(ADSleep(1), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(NewHandler, InstallsTheLibraryHandlerAndReturnsThePreviousOne) {
  std::new_handler saved = std::set_new_handler(some_handler);
  EXPECT_EQ(ad_set_new_handler(), &some_handler);
  EXPECT_EQ(std::get_new_handler(), &adnewhandler);
  std::set_new_handler(saved);
}

TEST(NewHandlerDeathTest, AFailedAllocationEndsTheRunWithTheMessageOnStandardOutput) {
  EXPECT_FATAL_STDOUT(adnewhandler(), 1, out_of_memory);
#ifndef __SANITIZE_ADDRESS__
  // The address sanitizer's operator new reports a failure itself and never
  // calls the new handler.
  EXPECT_FATAL_STDOUT(allocate_too_much(), 1, out_of_memory);
#endif
  // An exit hook that comes back must not make the allocation retry for ever.
  EXPECT_FATAL_STDOUT(handler_with_a_returning_exit_hook(), 1, out_of_memory);
}

TEST(VectorRangeException, ReportsTheIndexAndBoundsAndLetsTheRunGoOn) {
  testing::internal::CaptureStderr();
  vector_range_exception(7, 1, 5);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Index 7 out of bounds minvalue = 1 maxvalue = 5\n");
}

TEST(LibraryMarks, GiveTheirConstantsAndHandBackWhatTheyAreGiven) {
  EXPECT_EQ(which_library(), 111);
  EXPECT_EQ(aabbbcd(), 1);
  int cell = 0;
  EXPECT_EQ(_farptr_norm(&cell), &cell);
  EXPECT_EQ(_farptr_fromlong(_farptr_tolong(&cell)), &cell);
  optimized_library();
  fooledit();
  fooledit2();
}
