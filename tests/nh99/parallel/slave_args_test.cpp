// The slave argument list counts its arguments in slot 0, refuses to grow
// beyond its capacity, and removes from the end; strlwr lower-cases in place.
#include <quillet.hpp>

#include <gtest/gtest.h>

#include <string>

#include "fatal_expect.hpp"

namespace {

TEST(SlaveArgs, AppendsCountInSlotZeroAndRemovalGoesBackOne) {
  adpvm_slave_args args(4);
  EXPECT_STREQ(static_cast<char**>(args)[0], "1");
  EXPECT_EQ(args.get_num_args(), 4);
  strcpy(args, "-nox");
  // The list cuts a long argument to 1000 characters: 1500 go in here and slot 2 is expected to
  // hold 1000.
  strcpy(args, std::string(1500, 'a').c_str());
  char** slots = args;
  // Slot 0 counts itself, so an empty list reads "1" and two appends make it "3".
  EXPECT_STREQ(slots[0], "3");
  EXPECT_STREQ(slots[1], "-nox");
  EXPECT_EQ(std::string(slots[2]), std::string(1000, 'a'));
  --args;
  EXPECT_STREQ(slots[0], "2");
  strcpy(args, "-est");
  EXPECT_STREQ(slots[2], "-est");
  EXPECT_STREQ(slots[0], "3");
}

// Capacity 3 has room for the count and one argument; the second append ends the run.
TEST(SlaveArgs, AnAppendBeyondTheCapacityEndsTheRun) {
  adpvm_slave_args args(3);
  strcpy(args, "-nox");
  EXPECT_FATAL(strcpy(args, "-est"), 1, "need to increase the number of slave args\n");
}

// The count goes 1, 0 and stays 0. The next append still fills slot 1, never slot 0, so the count
// becomes 2.
TEST(SlaveArgs, RemovalStopsAtZeroAndTheNextAppendKeepsTheCount) {
  adpvm_slave_args args(3);
  --args;
  --args;
  EXPECT_STREQ(static_cast<char**>(args)[0], "0");
  EXPECT_EQ(args.next_slot, 0);
  strcpy(args, "-nox");
  EXPECT_STREQ(static_cast<char**>(args)[0], "2");
  EXPECT_STREQ(static_cast<char**>(args)[1], "-nox");
}

TEST(Strlwr, LowerCasesLettersOnlyAndIgnoresNull) {
  char name[] = "Grow-Fit_2.EXE";
  strlwr(name);
  EXPECT_STREQ(name, "grow-fit_2.exe");
  strlwr(nullptr);
}

}  // namespace
