// A named string bound to a calling program's character buffer: allocate
// takes the buffer's text as the string's value, and the destructor copies
// the current text back. The buffer's capacity in bytes goes with it, so the
// copy back never writes past the buffer: a longer text is cut to fit, and
// the copy always ends with a terminating NUL.
#pragma once

#include <cstddef>

#include "named_objects/named_strings.hpp"
#include "strings/adstring.hpp"

class dll_named_adstring : public named_adstring {
 public:
  dll_named_adstring() = default;
  ~dll_named_adstring();

  // The name is set, the value becomes the text *d, and d is kept together
  // with capacity, the bytes *d can hold (the terminator included).
  void allocate(char** d, std::size_t capacity, const char* name);
  // The buffer is taken to hold exactly its present text and terminator,
  // which is all that is known of it; a null *d gives capacity 0.
  void allocate(char** d, const char* name);

  dll_named_adstring& operator=(const adstring& t);
  dll_named_adstring& operator=(const char* t);

 protected:
  char** d = nullptr;
  std::size_t capacity = 0;
};
