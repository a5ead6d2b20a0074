// Opening of the binary streams and the 4-byte forms of long values. The
// integer opening modes are turned into standard flags by openmode_from_int;
// binary files must not depend on the width of long, so longs travel as
// 4-byte integers and a value that would not survive the trip is refused.
#include "io/binary_streams.hpp"

#include <cstdint>
#include <limits>
#include <string>

#include "engine/exit_hooks.hpp"
#include "io/open_mode.hpp"
#include "io/regular_file.hpp"

static_assert(sizeof(double) == 8 && sizeof(float) == 4 && sizeof(int) == 4 && sizeof(short) == 2,
              "the binary file layout assumes these widths");

namespace {

[[gnu::cold, gnu::noinline]] void report_unfit(const char* where, const std::string& value) {
  ad_fatal(std::string(" Error in ") + where + ": the value " + value + " does not fit in 4 bytes\n", 1);
}

}  // namespace

std::int32_t narrow_to_binary_int(long x, const char* where) {
  if (x < std::numeric_limits<std::int32_t>::min() || x > std::numeric_limits<std::int32_t>::max()) {
    report_unfit(where, std::to_string(x));
  }
  return static_cast<std::int32_t>(x);
}

uostream::uostream(const char* name, int mode, int /*prot*/) {
  // Truncated unless the caller asked to append: a restart extends its file.
  std::ios_base::openmode flags = std::ios::out | std::ios::binary;
  flags |= (openmode_from_int(mode) & std::ios::app) ? std::ios::app : std::ios::trunc;
  std::ofstream::open(name, flags);
}

void uostream::open(const char* name, int mode, int /*prot*/) {
  std::ofstream::open(name, openmode_from_int(mode) | std::ios::out | std::ios::binary);
}

void uostream::sss() {}

uostream& uostream::operator<<(long x) {
  const std::int32_t n = narrow_to_binary_int(x, "uostream::operator<<(long)");
  return write_bytes(&n, sizeof n);
}

uostream& uostream::operator<<(unsigned long x) {
  if (x > std::numeric_limits<std::uint32_t>::max()) {
    report_unfit("uostream::operator<<(unsigned long)", std::to_string(x));
  }
  const std::uint32_t n = static_cast<std::uint32_t>(x);
  return write_bytes(&n, sizeof n);
}

// A name that is no regular file fails as a missing one would: a directory
// would open and then fail at its first read, a pipe could block the open.
uistream::uistream(const char* name, int /*mode*/, int /*prot*/) {
  if (!names_regular_file(name)) {
    setstate(std::ios::failbit);
    return;
  }
  std::ifstream::open(name, std::ios::in | std::ios::binary);
}

void uistream::open(const char* name, int mode, int /*prot*/) {
  if (!names_regular_file(name)) {
    setstate(std::ios::failbit);
    return;
  }
  std::ifstream::open(name, openmode_from_int(mode) | std::ios::in | std::ios::binary);
}

void uistream::sss() {}

uistream& uistream::operator>>(long& x) {
  std::int32_t n = 0;
  if (read_bytes(&n, sizeof n)) x = n;
  return *this;
}

uistream& uistream::operator>>(unsigned long& x) {
  std::uint32_t n = 0;
  if (read_bytes(&n, sizeof n)) x = n;
  return *this;
}
