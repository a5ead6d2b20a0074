// Block framing and the file handling of a tape list's spill file.
#include "tape/spill_file.hpp"

#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "cmdline/ad_comm_base.hpp"
#include "cmdline/option_match.hpp"
#include "engine/exit_hooks.hpp"
#include "engine/file_transfer.hpp"
#include "engine/temp_file.hpp"

namespace {

void short_read(std::size_t wanted, std::size_t got) {
  ad_fatal("Error reading -- should be " + std::to_string(wanted) + " got " + std::to_string(got) + "\n", 1);
}

}  // namespace

void spill_file::create(const char* stem, const char* owner) {
  filename_ = temp_file_name("ADTMP1", stem);
  fd_ = create_temp_file(filename_);
  position_ = 0;
  end_of_blocks_ = 0;
  if (fd_ < 0) ad_fatal("Error trying to open file " + filename_ + " in class " + owner + " \n", 1);
}

// Setting fd_ back to -1 makes a second close do nothing, so an owner may close again without
// checking.
void spill_file::close() {
  if (fd_ < 0) return;
  std::ofstream* log = ad_comm_base::global_logfile;
  if (log && log->good() && option_match(ad_comm_base::argc, ad_comm_base::argv, "-fsize") > -1) {
    struct stat info;
    const long long size = ::fstat(fd_, &info) == 0 ? static_cast<long long>(info.st_size) : 0;
    *log << "size of file " << filename_ << " = " << size << "\n";
  }
  close_temp_file(fd_);
  fd_ = -1;
}

// The file is not truncated, so blocks of an earlier series stay in it. An end_of_blocks_ of 0
// hides them: read_next_block returns -1 until a new block is written.
void spill_file::rewind_for_writing() {
  position_ = 0;
  end_of_blocks_ = 0;
}

bool spill_file::write_all(const void* data, std::size_t n) {
  const std::size_t done = transfer_all_at(::pwrite, fd_, static_cast<const char*>(data), n, position_);
  position_ += static_cast<off_t>(done);
  return done == n;
}

void spill_file::write_error() const { ad_fatal("Error writing to file " + filename_ + "\n", 1); }

void spill_file::write_block(const void* data, int n) {
  // Taken before write_all moves position_, since the trailer must hold where the block began. For
  // n = 100 at offset 0 the count fills bytes 0 to 3, the data 4 to 103 and the trailer 104 to
  // 111, so the next block starts at 112.
  const std::int64_t start = position_;
  const std::int32_t count = n;
  if (!(write_all(&count, sizeof count) && write_all(data, static_cast<std::size_t>(n)) &&
        write_all(&start, sizeof start))) {
    write_error();
    return;
  }
  // Set only after all three parts are written; a block that fails halfway leaves the old end in
  // place.
  end_of_blocks_ = position_;
}

void spill_file::write_bytes(const void* data, int n) {
  if (!write_all(data, static_cast<std::size_t>(n))) write_error();
}

int spill_file::read_block_here(void* data, unsigned int capacity) const {
  std::int32_t count = 0;
  const std::size_t got = transfer_all_at(::pread, fd_, reinterpret_cast<char*>(&count), sizeof count, position_);
  // Nothing read at this offset counts as the end of the file; a partial count is an error.
  if (got == 0) return -1;
  if (got < sizeof count) {
    short_read(sizeof count, got);
    return -1;
  }
  // As unsigned, a negative count becomes a huge one and is refused here before it can serve as a
  // length.
  if (static_cast<std::uint32_t>(count) > capacity) {
    ad_fatal("Error -- record size in file seems to be larger than the buffer it was created from \n"
             " buffer size is " + std::to_string(capacity) + " record size is supposedly " +
                 std::to_string(static_cast<std::uint32_t>(count)) + "\n",
             1);
    return -1;
  }
  const std::size_t n = static_cast<std::size_t>(count);
  const std::size_t read =
      transfer_all_at(::pread, fd_, static_cast<char*>(data), n, position_ + static_cast<off_t>(sizeof count));
  if (read < n) {
    short_read(n, read);
    return -1;
  }
  return count;
}

int spill_file::read_next_block(void* data, unsigned int capacity) {
  // The file may hold older blocks beyond the current series.
  if (position_ >= end_of_blocks_) return -1;
  const int n = read_block_here(data, capacity);
  // A failed read leaves position_ where it was; otherwise the step covers count, data and
  // trailer, 4 + n + 8 bytes.
  if (n >= 0) {
    position_ += static_cast<off_t>(sizeof(std::int32_t) + static_cast<std::size_t>(n) + sizeof(std::int64_t));
  }
  return n;
}

int spill_file::read_previous_block(void* data, unsigned int capacity) {
  const off_t end = position_;
  if (end <= 0) return -1;
  std::int64_t start = -1;
  const std::size_t got = transfer_all_at(::pread, fd_, reinterpret_cast<char*>(&start), sizeof start,
                                          end - static_cast<off_t>(sizeof start));
  if (got < sizeof start) {
    short_read(sizeof start, got);
    return -1;
  }
  // A block holds at least its count and its trailer before the end.
  if (start < 0 || start > end - static_cast<off_t>(sizeof(std::int32_t) + sizeof start)) {
    ad_fatal("Error -- the block offsets in file " + filename_ + " are corrupt\n", 1);
    return -1;
  }
  // The position stays at the block's start, so the next call reads the block before it. As start
  // is at least 12 bytes below end, repeated calls reach offset 0 and stop.
  position_ = start;
  return read_block_here(data, capacity);
}
