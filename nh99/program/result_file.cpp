// Opening, committing and dropping a result file. A replaced file is written
// under its own name with ".tmp" and the process number added, in the same
// directory so that the rename cannot cross file systems; the name is
// recorded with the temporary files, so a run that ends on a fatal error or a
// signal removes it too.
#include "program/result_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <utility>

#include "engine/exit_hooks.hpp"
#include "engine/temp_file_registry.hpp"

result_file_state::result_file_state(std::string name, result_write how, write_failure failure,
                                     const char* kind)
    : name_(std::move(name)), how_(how), failure_(failure), kind_(kind) {
  written_ = how_ == result_write::replace ? name_ + ".tmp" + std::to_string(::getpid()) : name_;
  if (!open() && failure_ != write_failure::warn) fails("Error trying to create", buffer_.error());
}

result_file_state::~result_file_state() {
  if (done_) return;
  // A log is kept however its writer ended; anything else half-written goes.
  if (how_ == result_write::in_place) {
    commit();
  } else {
    abandon();
  }
}

bool result_file_state::open() {
  switch (how_) {
    case result_write::replace:
      // A file of this name can only be left by an earlier process of the
      // same number that was killed while writing it.
      if (!buffer_.open(written_.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW)) {
        if (buffer_.error() != EEXIST || ::unlink(written_.c_str()) != 0) return false;
        if (!buffer_.open(written_.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW)) return false;
      }
      if (record_temp_file(buffer_.descriptor(), written_)) recorded_fd_ = buffer_.descriptor();
      created_ = true;
      return true;
    case result_write::append: {
      if (!buffer_.open(written_.c_str(), O_CREAT | O_APPEND)) return false;
      struct stat info;
      start_size_ = ::fstat(buffer_.descriptor(), &info) == 0 ? info.st_size : 0;
      created_ = true;
      return true;
    }
    case result_write::in_place:
      return buffer_.open(written_.c_str(), O_CREAT | O_TRUNC);
  }
  return false;
}

void result_file_state::abandon() {
  done_ = true;
  if (buffer_.is_open()) buffer_.close();
  if (!created_) return;
  created_ = false;
  if (how_ == result_write::append) {
    const int ignored = ::truncate(written_.c_str(), start_size_);
    (void)ignored;
  } else if (how_ == result_write::replace) {
    if (recorded_fd_ >= 0) {
      remove_recorded_temp_file(recorded_fd_);
      recorded_fd_ = -1;
    } else {
      ::unlink(written_.c_str());
    }
  }
}

bool result_file_state::fails(const char* action, int reason) {
  abandon();
  const std::string what = std::string(kind_) + " " + name_ + ": " + std::strerror(reason) + "\n";
  switch (failure_) {
    case write_failure::end_run:
      ad_fatal(std::string(action) + " " + what, 1);
      break;
    case write_failure::report:
      std::cerr << action << " " << what;
      break;
    case write_failure::warn:
      std::cerr << "Warning -- could not write " << what;
      break;
  }
  return false;
}

bool result_file_state::commit() {
  if (done_) return false;
  if (!buffer_.is_open()) {
    done_ = true;
    return false;
  }
  if (!buffer_.close()) return fails("Error writing", buffer_.error());
  if (how_ == result_write::replace && std::rename(written_.c_str(), name_.c_str()) != 0) {
    return fails("Error trying to create", errno);
  }
  done_ = true;
  created_ = false;
  // The temporary name is gone with the rename: only the record is dropped.
  if (recorded_fd_ >= 0) remove_recorded_temp_file(recorded_fd_);
  recorded_fd_ = -1;
  return true;
}
