// The buffer writes in blocks of its own size by write(2), retrying after an
// interruption or a short write, so a failure it reports is the system's.
#include "program/checked_file_buffer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Large enough that a chain's saved states cost one system call per many
// records.
constexpr std::size_t buffer_size = 1 << 16;

}  // namespace

checked_file_buffer::~checked_file_buffer() {
  if (fd_ >= 0) ::close(fd_);
}

bool checked_file_buffer::open(const char* path, int flags) {
  fd_ = ::open(path, O_WRONLY | O_CLOEXEC | flags, 0666);
  if (fd_ < 0) {
    fail(errno);
    return false;
  }
  error_ = 0;
  buffer_.reset(new char[buffer_size]);
  setp(buffer_.get(), buffer_.get() + buffer_size);
  return true;
}

void checked_file_buffer::fail(int reason) {
  if (error_ == 0) error_ = reason;
  setp(nullptr, nullptr);
}

bool checked_file_buffer::write_all(const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t written = ::write(fd_, p, n);
    if (written < 0) {
      if (errno == EINTR) continue;
      fail(errno);
      return false;
    }
    p += written;
    n -= static_cast<std::size_t>(written);
  }
  return true;
}

bool checked_file_buffer::drain() {
  if (error_ != 0 || fd_ < 0) return false;
  const std::size_t n = static_cast<std::size_t>(pptr() - pbase());
  if (!write_all(pbase(), n)) return false;
  setp(buffer_.get(), buffer_.get() + buffer_size);
  return true;
}

checked_file_buffer::int_type checked_file_buffer::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize checked_file_buffer::xsputn(const char* s, std::streamsize n) {
  if (error_ != 0 || fd_ < 0) return 0;
  const std::size_t count = static_cast<std::size_t>(n);
  if (count <= static_cast<std::size_t>(epptr() - pptr())) {
    std::memcpy(pptr(), s, count);
    pbump(static_cast<int>(count));
    return n;
  }
  // Too much for the room left: what is buffered goes first, then the rest
  // directly when it would fill the buffer anyway.
  if (!drain()) return 0;
  if (count >= buffer_size) return write_all(s, count) ? n : 0;
  std::memcpy(pptr(), s, count);
  pbump(static_cast<int>(count));
  return n;
}

int checked_file_buffer::sync() { return drain() ? 0 : -1; }

bool checked_file_buffer::close() {
  if (fd_ < 0) return false;
  drain();
  // Some file systems report a failed write only here.
  if (::close(fd_) != 0 && errno != EINTR) fail(errno);
  fd_ = -1;
  setp(nullptr, nullptr);
  return error_ == 0;
}
