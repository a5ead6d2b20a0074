// The tape's buffered lists: what spills to the files reads back the same
// forwards and backwards, a list that never fills its buffer never touches
// its file, the files are the run's private temporary files, and a list read
// out of step or past its buffer stops with its message.
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "cmdline/ad_comm_base.hpp"
#include "fatal_expect.hpp"
#include "memory_limit.hpp"
#include "tape/identifier_check.hpp"
#include "tape/smartlist.hpp"
#include "temp_file_names.hpp"
#include "three_passes.hpp"

namespace {

// A 12-byte item of the byte list.
struct item {
  int a;
  int b;
  int c;
};
item item_for(int k) { return {k, k * k, -k}; }

std::string file_bytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

long long file_size(const std::string& name) {
  struct stat info;
  return ::stat(name.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

// Writes count items as recording does: room for the whole item first.
void write_items(test_smartlist& list, int count) {
  for (int k = 0; k < count; ++k) {
    const item x = item_for(k);
    list.check_buffer_size(sizeof x);
    memcpy(list, &x, sizeof x);
  }
}

// Reads them back from the last: a step back over each item, then the item.
std::vector<int> read_items_backward(test_smartlist& list, int count) {
  std::vector<int> found;
  list.set_backword();
  list.restore_end();
  for (int k = 0; k < count; ++k) {
    list -= static_cast<int>(sizeof(item));
    item x;
    list.saveposition();
    memcpy(&x, list, sizeof x);
    list.restoreposition();
    found.push_back(x.a == -x.c && x.b == x.a * x.a ? x.a : -1);
  }
  return found;
}

// Reads them from the first, as pass 2 does: the same room asked for each.
std::vector<int> read_items_forward(test_smartlist& list, int count) {
  std::vector<int> found;
  list.set_forward();
  list.rewind();
  df1b2variable::passnumber = 2;
  for (int k = 0; k < count; ++k) {
    list.check_buffer_size(sizeof(item));
    item x;
    memcpy(&x, list, sizeof x);
    found.push_back(x.a == -x.c && x.b == x.a * x.a ? x.a : -1);
  }
  df1b2variable::passnumber = 0;
  return found;
}

std::vector<int> counting(int from, int to, int step) {
  std::vector<int> v;
  for (int k = from; k != to + step; k += step) v.push_back(k);
  return v;
}

// Entry lists: entry k holds k (or, for record entries, byte count k).
void set_entry(fixed_list_entry& e, int k) { e = {k, nullptr}; }
void set_entry(int& e, int k) { e = k; }
int entry_value(const fixed_list_entry& e) { return e.nbytes; }
int entry_value(int e) { return e; }

template <class List>
void expect_entries_read_back_both_ways(List& list, int count) {
  for (int k = 0; k < count; ++k) {
    set_entry(*list.bptr, k);
    ++list;
  }
  list.save_end();
  EXPECT_TRUE(list.written());
  std::vector<int> backward;
  list.set_backword();
  list.restore_end();
  for (int k = 0; k < count; ++k) {
    --list;
    backward.push_back(entry_value(*list.bptr));
  }
  EXPECT_EQ(backward, counting(count - 1, 0, -1));
  // Back at the file's start there is no earlier block: the list stays put.
  auto* const first = list.bptr;
  --list;
  EXPECT_EQ(list.eof(), -1);
  EXPECT_EQ(list.bptr, first);

  std::vector<int> forward;
  list.set_forward();
  list.rewind();
  df1b2variable::passnumber = 2;
  for (int k = 0; k < count; ++k) {
    forward.push_back(entry_value(*list.bptr));
    ++list;
  }
  df1b2variable::passnumber = 0;
  EXPECT_EQ(forward, counting(0, count - 1, 1));
}

}  // namespace

TEST(SpillLists, ByteListSpilledAcrossBlocksReadsBackBothWays) {
  // 32 data bytes hold two 12-byte items: the third starts the next block.
  test_smartlist list(40, "bytes");
  write_items(list, 9);
  list.save_end();
  ASSERT_TRUE(list.written());
  // Five blocks, each framed by its count and its start offset.
  EXPECT_EQ(file_size(list.file.name()), 5 * (4 + 8) + 9 * 12);
  EXPECT_EQ(read_items_backward(list, 9), counting(8, 0, -1));
  EXPECT_EQ(read_items_forward(list, 9), counting(0, 8, 1));
  // And backwards again, as pass 3 does after pass 2.
  EXPECT_EQ(read_items_backward(list, 9), counting(8, 0, -1));
}

TEST(SpillLists, EntryListsSpilledAcrossBlocksReadBackBothWays) {
  fixed_smartlist records(3 * sizeof(fixed_list_entry), "records");  // two data entries
  expect_entries_read_back_both_ways(records, 7);
  fixed_smartlist2 counts(2 * sizeof(int), "counts");  // two data entries
  expect_entries_read_back_both_ways(counts, 7);
}

TEST(SpillLists, ListThatNeverFillsItsBufferNeverTouchesItsFile) {
  test_smartlist list(400, "bytes");
  write_items(list, 3);
  list.save_end();
  char* const end = list.bptr;
  list.set_backword();
  list.restore_end();
  EXPECT_EQ(list.bptr, end);
  EXPECT_FALSE(list.written());
  EXPECT_EQ(file_size(list.file.name()), 0);
  list.read_buffer();
  EXPECT_EQ(list.eof(), -1);
  EXPECT_EQ(read_items_backward(list, 3), counting(2, 0, -1));
  list.set_forward();
  list.read_buffer();
  EXPECT_EQ(list.eof(), 1);
  EXPECT_EQ(read_items_forward(list, 3), counting(0, 2, 1));
}

TEST(SpillLists, ByteListHoldsItsSizeLessEightBytes) {
  test_smartlist list(40, "bytes");
  EXPECT_EQ(list.buffend - list.data + 1, 32);
  double guard;
  std::memcpy(&guard, list.buffer, sizeof guard);
  EXPECT_EQ(guard, 5678.9);
  std::memcpy(&guard, list.buffer + 48, sizeof guard);
  EXPECT_EQ(guard, 9876.5);
}

TEST(SpillLists, InitializeStartsTheFileAgain) {
  test_smartlist list(40, "bytes");
  write_items(list, 9);
  list.save_end();
  list.initialize();
  write_items(list, 5);
  list.save_end();
  EXPECT_EQ(read_items_backward(list, 5), counting(4, 0, -1));
  EXPECT_EQ(read_items_forward(list, 5), counting(0, 4, 1));
}

TEST(SpillLists, SpillFilesArePrivateAndRemovedWithTheirList) {
  std::string name;
  {
    test_smartlist list(40, "bytes");
    name = list.file.name();
    const std::string stem = std::string(std::getenv("ADTMP1")) + "/bytes.";
    ASSERT_EQ(name.rfind(stem, 0), 0u) << name;
    EXPECT_TRUE(std::regex_match(name.substr(stem.size()), std::regex(random_part_regex))) << name;
    struct stat info;
    ASSERT_EQ(::stat(name.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  }
  EXPECT_EQ(file_size(name), -1);
}

TEST(SpillLists, ListsWhoseFileCannotBeCreatedStop) {
  setenv("ADTMP1", "no-such-directory", 1);
  EXPECT_FATAL(test_smartlist(40, "bytes"), 1, " in class test_smartlist \n");
  EXPECT_FATAL(fixed_smartlist(48, "records"), 1, "Error trying to open file no-such-directory/records.");
  EXPECT_FATAL(fixed_smartlist2(8, "counts"), 1, " in class fixed_smartlist2 \n");
}

TEST(SpillLists, EntryListTooSmallForAnEntryIsWidenedToHoldOne) {
  fixed_smartlist2 counts(0, "counts");
  EXPECT_EQ(counts.buffend, counts.data);
  expect_entries_read_back_both_ways(counts, 3);
}

TEST(SpillLists, WithFsizeEachListLogsItsFileSize) {
  std::ofstream log("sizes.log");
  char program[] = "model";
  char option[] = "-fsize";
  char* argv[] = {program, option, nullptr};
  ad_comm_base::argc = 2;
  ad_comm_base::argv = argv;
  ad_comm_base::global_logfile = &log;
  std::string name;
  {
    test_smartlist list(40, "bytes");
    name = list.file.name();
    write_items(list, 9);  // four blocks of two items on file, one item in memory
  }
  ad_comm_base::global_logfile = nullptr;
  log.close();
  std::ifstream in("sizes.log");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "size of file " + name + " = " + std::to_string(4 * (4 + 24 + 8)));
  EXPECT_FALSE(std::getline(in, line));
}

TEST(SpillLists, ListsReadPastTheirBufferStop) {
  EXPECT_FATAL_STDOUT(
      {
        test_smartlist list(40, "bytes");
        list.check_buffer_size(33);
      },
      1, "Need to increase buffsize in list\n");
  EXPECT_FATAL(
      {
        test_smartlist list(40, "bytes");
        const char bytes[33] = {};
        memcpy(list, bytes, 33);
      },
      1, " Trying to write outside list buffer\n");
  EXPECT_FATAL(
      {
        test_smartlist list(40, "bytes");
        write_items(list, 2);
        list -= 30;
      },
      1, " Sanity error in test_smartlist::operator -= (int)\n");
  EXPECT_FATAL(
      {
        test_smartlist list(40, "bytes");
        write_items(list, 3);
        list.save_end();
        // A block count beyond the buffer, as a corrupted file would hold.
        const int huge = 1000;
        ::pwrite(::open(list.file.name().c_str(), O_WRONLY), &huge, sizeof huge, 4 + 24 + 8);
        list.set_backword();
        list.restore_end();
      },
      1,
      "Error -- record size in file seems to be larger than the buffer it was created from \n"
      " buffer size is 40 record size is supposedly 1000\n");
}

// In every build: a reader out of step must never go on.
TEST(SpillLists, IdentifierIsCheckedAndPassed) {
  test_smartlist list(40, "bytes");
  memcpy(list, "GVxx", 4);
  list.bptr = list.data;
  checkidentiferstring("GV", list);
  EXPECT_EQ(list.bptr, list.data + 2);
  EXPECT_FATAL_ENDING(
      {
        list.bptr = list.data;
        checkidentiferstring("YS", list);
      },
      1, "Error in string identifer in list value should be YS\n it appears to be GVxx ... \n");
  // Both letters count.
  EXPECT_FATAL_ENDING(
      {
        list.bptr = list.data;
        checkidentiferstring("GW", list);
      },
      1, "Error in string identifer in list value should be GW\n it appears to be GVxx ... \n");
}

TEST(SpillLists, ByteListWithoutMemoryStops) {
  EXPECT_FATAL(
      {
        data_growth_limit limit(1 << 20);
        test_smartlist list(100000000, "bytes");
      },
      1, "Allocation error in df1b2_gradlist\n");
}

TEST(SpillLists, MemoryListKeepsItsPositionsAndUsage) {
  smartlist list(101);
  EXPECT_EQ(list.bptr, list.buffer);
  EXPECT_EQ(list.buffend - list.buffer, 100);
  EXPECT_EQ(list.report_usage(), 0.0);
  list.bptr += 25;
  EXPECT_DOUBLE_EQ(list.report_usage(), 0.25);
  list.saveposition();
  list.bptr += 50;
  list.restoreposition(10);
  EXPECT_EQ(list.bptr, list.buffer + 35);
  list.restoreposition();
  EXPECT_EQ(list.bptr, list.buffer + 25);
  list.reset();
  EXPECT_EQ(list.bptr, list.buffer);
}

TEST(SpillLists, WriteSendsDataBytesToTheFileWithoutFraming) {
  test_smartlist bytes(40, "bytes");
  memcpy(bytes, "abcdefgh", 8);
  bytes.write(5);
  EXPECT_EQ(file_bytes(bytes.file.name()), "abcde");
  // Counted in bytes on the entry lists too.
  fixed_smartlist2 counts(4 * sizeof(int), "counts");
  const int entries[2] = {7, -2};
  memcpy(counts, entries, 2);
  counts.write(6);
  EXPECT_EQ(file_bytes(counts.file.name()), std::string(reinterpret_cast<const char*>(entries), 6));
  EXPECT_FATAL(bytes.write(33), 1, "Error -- 33 bytes asked to be written from a list buffer of 32 data bytes\n");
}

TEST(SpillLists, EntryListsStepOverEntriesOrMakeRoomForThem) {
  fixed_smartlist2 counts(4 * sizeof(int), "counts");  // four data entries
  const int first[4] = {11, 12, 13, 14};
  memcpy(counts, first, 3);
  EXPECT_EQ(counts.bptr, counts.data + 3);
  counts += 1;
  EXPECT_EQ(counts.bptr, counts.data + 4);
  // Two more do not fit: the buffer goes out up to and including bptr, which stays at data.
  counts.bptr = counts.data + 3;
  *counts.bptr = first[3];
  counts += 2;
  EXPECT_TRUE(counts.written());
  EXPECT_EQ(counts.bptr, counts.data);
  const int second[3] = {21, 22, 23};
  memcpy(counts, second, 2);
  *counts.bptr = second[2];
  counts.write_buffer();

  // Two blocks of 4 and 3 entries, each framed by its count and start offset.
  ::testing::internal::CaptureStdout();
  const std::vector<int> all = counts.read_file();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), std::to_string(2 * (4 + 8) + 7 * 4) + "\n");
  EXPECT_EQ(all, (std::vector<int>{11, 12, 13, 14, 21, 22, 23}));

  // Forwards in pass 2, a step that does not fit reads the next block.
  counts.set_forward();
  counts.rewind();
  df1b2variable::passnumber = 2;
  counts += 4;
  counts += 1;
  df1b2variable::passnumber = 0;
  EXPECT_EQ(counts.bptr, counts.data);
  int read[3];
  memcpy(read, counts, 3);
  EXPECT_EQ(std::vector<int>(read, read + 3), std::vector<int>(second, second + 3));

  EXPECT_FATAL_STDOUT(counts += 5, 1, "Need to increase buffsize in list\n");
  EXPECT_FATAL(memcpy(counts, first, 2), 1, " Trying to write outside list buffer\n");
  EXPECT_FATAL(memcpy(read, counts, 2), 1, " Trying to write outside list buffer\n");
}

TEST(SpillLists, ReadFileStopsAtBlocksLargerThanItsArea) {
  fixed_smartlist2 counts(40000, "counts");  // 10000 entries
  counts.bptr = counts.buffend;
  counts.write_buffer();
  counts.bptr = counts.buffend;
  counts.write_buffer();
  EXPECT_FATAL(counts.read_file(), 1, "Error -- the blocks of file " + counts.file.name() + " do not fit in 50000 bytes\n");
}

TEST(SpillLists, RecordListWritingMoreThanItsBufferSaysSoAndGoesOn) {
  fixed_smartlist records(2 * sizeof(fixed_list_entry), "records");  // one data entry
  const fixed_list_entry entry{1, nullptr};
  for (fixed_list_entry* e = records.data; e <= records.true_buffend; ++e) *e = entry;
  records.bptr = records.true_buffend;
  ::testing::internal::CaptureStderr();
  records.write_buffer();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "n bytes > bufsize in fixed_smartlist::write_buffer(void) this can't happen!\n");
  EXPECT_TRUE(records.written());
  EXPECT_EQ(file_size(records.file.name()), static_cast<long long>(4 + 3 * sizeof(fixed_list_entry) + 8));
}
