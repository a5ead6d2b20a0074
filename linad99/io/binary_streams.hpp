// The binary file streams through which parameter, Hessian, covariance and
// Jacobian files are written and read. A value is stored as its native
// little-endian bytes with fixed widths (double 8, float 4, int and long 4,
// short 2, char 1) and nothing else, so files keep one layout on every build.
// A long wider than 4 bytes is narrowed with a check: a value that does not
// fit ends the run rather than being written wrong.
#pragma once

#include <cstdint>
#include <fstream>

// Writes values as raw bytes. The mode and prot arguments carry the old
// integer opening modes: only the append flag of the mode is honoured, so
// a restart can extend a file it wrote before; otherwise the file is
// truncated. A failed open leaves the stream failed and later writes do
// nothing.
class uostream : public std::ofstream {
 public:
  uostream() = default;
  uostream(const char* name, int mode = static_cast<int>(std::ios::out | std::ios::binary), int prot = 0);
  ~uostream() override = default;

  // Opens name with mode | out (binary); success clears the state, failure
  // adds the fail state.
  void open(const char* name, int mode = static_cast<int>(std::ios::out | std::ios::binary), int prot = 0);

  // Does nothing; kept as the class's own virtual operation.
  virtual void sss();

  uostream& operator<<(double x) { return write_bytes(&x, sizeof x); }
  uostream& operator<<(float x) { return write_bytes(&x, sizeof x); }
  uostream& operator<<(int x) { return write_bytes(&x, sizeof x); }
  uostream& operator<<(short x) { return write_bytes(&x, sizeof x); }
  uostream& operator<<(unsigned short x) { return write_bytes(&x, sizeof x); }
  uostream& operator<<(char x) { return write_bytes(&x, sizeof x); }
  uostream& operator<<(signed char x) { return write_bytes(&x, sizeof x); }
  uostream& operator<<(unsigned char x) { return write_bytes(&x, sizeof x); }
  // Written as 4 bytes; a value outside the 4-byte range ends the run (status 1).
  uostream& operator<<(long x);
  uostream& operator<<(unsigned long x);
  // A text has no binary form here: nothing is written.
  uostream& operator<<(const char*) { return *this; }

  // n bytes from p, unformatted.
  uostream& write_bytes(const void* p, std::streamsize n) {
    write(static_cast<const char*>(p), n);
    return *this;
  }
};

// Reads values written by uostream into existing objects. A short read
// leaves the stream in the end-of-file and fail states for the caller to test.
class uistream : public std::ifstream {
 public:
  uistream() = default;
  uistream(const char* name, int mode = static_cast<int>(std::ios::in | std::ios::binary), int prot = 0);
  ~uistream() override = default;

  // Opens name with mode | in (binary); success clears the state, failure
  // adds the fail state. A name that is not a regular file is not opened
  // and fails in the same way.
  void open(const char* name, int mode = static_cast<int>(std::ios::in | std::ios::binary), int prot = 0);

  // Does nothing; kept as the class's own virtual operation.
  virtual void sss();

  uistream& operator>>(double& x) { return read_bytes(&x, sizeof x); }
  uistream& operator>>(float& x) { return read_bytes(&x, sizeof x); }
  uistream& operator>>(int& x) { return read_bytes(&x, sizeof x); }
  uistream& operator>>(short& x) { return read_bytes(&x, sizeof x); }
  uistream& operator>>(unsigned short& x) { return read_bytes(&x, sizeof x); }
  uistream& operator>>(char& x) { return read_bytes(&x, sizeof x); }
  uistream& operator>>(signed char& x) { return read_bytes(&x, sizeof x); }
  uistream& operator>>(unsigned char& x) { return read_bytes(&x, sizeof x); }
  // Read as 4 bytes and widened; on a short read x keeps its value.
  uistream& operator>>(long& x);
  uistream& operator>>(unsigned long& x);

  // n bytes into p, unformatted.
  uistream& read_bytes(void* p, std::streamsize n) {
    read(static_cast<char*>(p), n);
    return *this;
  }
};

// The 4-byte form of a long: the value itself when it fits, otherwise
// " Error in <where>: the value <x> does not fit in 4 bytes" on standard
// error and the exit hook with status 1.
std::int32_t narrow_to_binary_int(long x, const char* where);
