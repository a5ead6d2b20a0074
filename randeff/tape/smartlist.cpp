// The in-memory byte list's buffer.
#include "tape/smartlist.hpp"

#include <new>

#include "engine/exit_hooks.hpp"

smartlist::smartlist(unsigned int bufsize) {
  // With one byte buffend would equal buffer and report_usage would divide by zero, so a size of 0
  // or 1 becomes 2.
  const unsigned int size = bufsize < 2 ? 2 : bufsize;
  buffer = new (std::nothrow) char[size];
  if (buffer == nullptr) {
    ad_fatal("Allocation error in smartlist\n", 1);
    return;
  }
  buffend = buffer + size - 1;
  bptr = sbptr = buffer;
}

smartlist::~smartlist() { delete[] buffer; }
