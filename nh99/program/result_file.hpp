// The one way the run writes a file it leaves behind or hands to a later
// step: a result_file<std::ofstream> for text, a result_file<uostream> for
// binary, used as the stream it is. Every write and the close are checked,
// and a failure names the file and the system's reason on standard error.
//  - replace: the bytes go to a temporary file beside the file, renamed over
//    it by commit() once complete, so an earlier file survives a failed run
//    whole and no reader ever sees half a file;
//  - append: the file is extended in place (a restarted chain adds to its
//    saved states); a failure cuts it back to where it was;
//  - in_place: the file is truncated and written where it lies (the logs,
//    which the run fills as it goes).
// A file that is not committed (its writer ended early) is dropped: the
// temporary file removed, an appended file cut back.
#pragma once

#include <sys/types.h>

#include <ios>
#include <string>

#include "program/checked_file_buffer.hpp"

enum class result_write { replace, append, in_place };

// What a failure does: end the run with status 1 at once, print the message
// and let the caller decide (commit returns false), or print a warning and
// go on (the logs).
enum class write_failure { end_run, report, warn };

// The part of a result file that does not depend on its stream type.
class result_file_state {
 public:
  result_file_state(std::string name, result_write how, write_failure failure, const char* kind);
  result_file_state(const result_file_state&) = delete;
  result_file_state& operator=(const result_file_state&) = delete;
  ~result_file_state();

  checked_file_buffer& buffer() { return buffer_; }
  bool is_open() const { return buffer_.is_open(); }
  // Closes and puts the file in place; true when it is there whole.
  bool commit();

 private:
  bool open();
  void abandon();
  bool fails(const char* action, int reason);

  std::string name_;
  std::string written_;  // the temporary name when replacing, else name_
  result_write how_;
  write_failure failure_;
  const char* kind_;
  off_t start_size_ = 0;
  bool done_ = false;
  bool created_ = false;  // this writer made or extended the file
  int recorded_fd_ = -1;
  checked_file_buffer buffer_;
};

// Stream is std::ofstream or uostream: the writers of each file take one of
// those. Its own file buffer stays closed; every output goes through the
// checked buffer instead, so the stream must not be opened or closed itself.
template <class Stream>
class result_file : public Stream {
 public:
  explicit result_file(const std::string& name, result_write how = result_write::replace,
                       write_failure failure = write_failure::end_run, const char* kind = "file")
      : state_(name, how, failure, kind) {
    static_cast<std::ios&>(*this).rdbuf(&state_.buffer());
    if (!state_.is_open()) this->setstate(std::ios::badbit);
  }
  ~result_file() override { static_cast<std::ios&>(*this).rdbuf(nullptr); }

  bool is_open() const { return state_.is_open(); }
  // Checks the last writes and the close, then puts the file in place; true
  // when it is there whole. Any later write fails.
  bool commit() {
    this->flush();
    const bool ok = state_.commit();
    this->setstate(std::ios::badbit);
    return ok;
  }

 private:
  result_file_state state_;
};
