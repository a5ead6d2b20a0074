// The system's string type, indexed from 1. Copies are shallow: every copy
// joins a ring (clist) and shares one capacity record and one buffer, an
// assignment gives the whole ring a new buffer, and the last member of a ring
// frees it. Buffers come from the counting allocator. line_adstring differs
// only in reading a whole line from a stream.
#pragma once

#include <iosfwd>

#include "strings/clist.hpp"

// The capacity of a ring's buffer in characters, without the terminator.
class adstring_shape {
 public:
  unsigned int sz;
  explicit adstring_shape(unsigned int n) : sz(n) {}
};

class adstring : public clist {
  adstring_shape* shape;
  // One below the buffer, so that s[1] is the first character. The buffer
  // holds sz characters and a terminator.
  unsigned char* s;

  // Takes a capacity record of n and a buffer of n + 1 bytes, leaving s at
  // the buffer's first byte; the constructors then move it one below. Builds
  // into a fresh object: whatever it held is not released.
  void allocate(int n);
  // Points every member of the ring at the capacity record and buffer of
  // this member.
  void share_with_ring();
  // Index error of the character access forms; ends the run with exit(1).
  [[noreturn]] void index_error(int i) const;

 public:
  // The empty text, capacity 0.
  adstring();
  // A copy of t; a null t gives the empty text. Capacity = length of t.
  adstring(const char* t);
  // lb must be 1. Capacity ub, every character 0 (so the text is empty).
  adstring(int lb, int ub);
  // The one character c, capacity 1.
  adstring(char c);
  // Shallow copy: joins t's ring right after t and shares its buffer.
  adstring(const adstring& t);
  // Frees the buffer when this is the ring's last member, then leaves it.
  ~adstring();

  // Replaces the text for every member of this ring; nothing happens when
  // both already share one buffer. t's ring is not joined.
  adstring& operator=(const adstring& t);
  adstring& operator=(char c);
  // Gives the ring a new buffer holding a copy of t (null: the empty text).
  void realloc(const char* t);
  // Appends t: in place while the joint length stays below the capacity,
  // otherwise through a new buffer for the whole ring.
  adstring& operator+=(const adstring& t);

  // The address of character 1.
  operator char*() { return reinterpret_cast<char*>(s + 1); }
  operator unsigned char*() { return s + 1; }
  operator const char*() const { return reinterpret_cast<const char*>(s + 1); }
  operator const unsigned char*() const { return s + 1; }

  // Character i, for 1 <= i <= buff_size(); outside that range the run ends.
  char& operator()(int i) {
    if (i < 1 || i > buff_size()) index_error(i);
    return reinterpret_cast<char&>(s[i]);
  }
  const char& operator()(int i) const {
    if (i < 1 || i > buff_size()) index_error(i);
    return reinterpret_cast<const char&>(s[i]);
  }
  char& operator[](int i) { return (*this)(i); }
  const char& operator[](int i) const { return (*this)(i); }

  // A new string of characters i .. j inclusive.
  adstring operator()(int i, int j) const;

  // The 1-based position of the first occurrence of t's text in this text;
  // 0 when there is none, and always 0 in an empty text.
  int pos(const adstring& t) const;

  // 1 when the texts are equal character by character, else 0.
  int operator==(const adstring& t) const;
  int operator==(const adstring& t) { return static_cast<const adstring&>(*this) == t; }

  // The capacity in characters.
  int buff_size() const { return static_cast<int>(shape->sz); }
  // The length of the text up to its terminator (at most the capacity).
  int size() const;
};

int length(const adstring& t);
// Writes the text, one character at a time.
std::ostream& operator<<(std::ostream& os, const adstring& t);

// Concatenation: a new string of capacity equal to the joint length. The
// character and C-string forms make their operand a string first. The plain
// char form keeps s + 'c' from being ambiguous between the two sign forms.
adstring operator+(const adstring& a, const adstring& b);
adstring operator+(unsigned char c, const adstring& b);
adstring operator+(const adstring& a, char c);
adstring operator+(const adstring& a, signed char c);
adstring operator+(const adstring& a, unsigned char c);
adstring operator+(const char* t, const adstring& b);
adstring operator+(const unsigned char* t, const adstring& b);
adstring operator+(const adstring& a, const signed char* t);
adstring operator+(const adstring& a, const unsigned char* t);

// The position of pattern's text in text's text, as adstring::pos.
int pos(const adstring& pattern, const adstring& text);

class line_adstring;
// Reads one white-space-delimited word of at most 1025 characters into the
// whole ring of t; a longer word ends the run with exit(1). With no word left
// the stream fails and t is unchanged.
std::istream& operator>>(std::istream& is, adstring& t);
// Reads one line (a newline left over from an earlier read is skipped first)
// of at most 1025 characters; the newline is consumed, not stored.
std::istream& operator>>(std::istream& is, line_adstring& t);

// A string whose stream input reads the rest of a line rather than one word.
class line_adstring : public adstring {
 public:
  line_adstring& operator=(const adstring& t) {
    adstring::operator=(t);
    return *this;
  }
  line_adstring& operator=(const char* t) {
    adstring::operator=(adstring(t));
    return *this;
  }
};
