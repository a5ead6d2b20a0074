// A byte list held in memory only: a buffer, a current and a saved position,
// and how much of the buffer lies behind the current position. The tape's
// lists that spill to files are test_smartlist and the entry lists.
#pragma once

class smartlist {
 public:
  char* buffer = nullptr;
  char* buffend = nullptr;  // the last byte of the buffer
  char* bptr = nullptr;     // current position
  char* sbptr = nullptr;    // saved position

  // A buffer of bufsize bytes (at least 2, so that usage is defined), bptr
  // at its start.
  explicit smartlist(unsigned int bufsize);
  ~smartlist();
  smartlist(const smartlist&) = delete;
  smartlist& operator=(const smartlist&) = delete;

  void reset() { bptr = buffer; }
  void saveposition() { sbptr = bptr; }
  void restoreposition() { bptr = sbptr; }
  void restoreposition(int n) { bptr = sbptr + n; }
  // (bptr - buffer) / (buffend - buffer).
  double report_usage() const {
    return static_cast<double>(bptr - buffer) / static_cast<double>(buffend - buffer);
  }
};
