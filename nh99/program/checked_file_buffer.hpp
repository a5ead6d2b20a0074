// A stream buffer over a file descriptor that remembers why its first write
// failed. The standard file buffer only reports that a write failed, and by
// the time a caller looks the system's reason (a full disk, a file size
// limit) is long overwritten; this one keeps it, and after a failure refuses
// every later write so that the stream fails too.
#pragma once

#include <memory>
#include <streambuf>

class checked_file_buffer : public std::streambuf {
 public:
  checked_file_buffer() = default;
  checked_file_buffer(const checked_file_buffer&) = delete;
  checked_file_buffer& operator=(const checked_file_buffer&) = delete;
  // Closes without reporting: a caller that wants to know closes first.
  ~checked_file_buffer() override;

  // Opens path for writing with the extra flags of open(2) (O_CREAT,
  // O_TRUNC, O_APPEND, O_EXCL), mode 0666 less the umask as for any file a
  // user keeps; false with error() set when it cannot.
  bool open(const char* path, int flags);
  bool is_open() const { return fd_ >= 0; }
  int descriptor() const { return fd_; }
  // Writes what is buffered and closes; false when a write or the close
  // failed, now or earlier.
  bool close();
  // The errno of the first failure; 0 while there was none.
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  bool write_all(const char* p, std::size_t n);
  bool drain();
  void fail(int reason);

  int fd_ = -1;
  int error_ = 0;
  std::unique_ptr<char[]> buffer_;
};
