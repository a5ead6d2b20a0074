// Named strings: a string of the AD library with its name tag, and the two
// data strings that read their text from the model's data file when they are
// allocated, one word or one whole line, in declaration order with the other
// data objects.
#pragma once

#include "named_objects/model_name_tag.hpp"
#include "strings/adstring.hpp"

class named_adstring : public adstring, public model_name_tag {
 public:
  named_adstring() = default;
  // Sets the name, then the text becomes a copy of s.
  void allocate(const char* s, const char* name);
  // The text becomes t's; the name stays.
  named_adstring& operator=(const adstring& t);
  named_adstring& operator=(const char* t);
};

// One white-space-delimited word of the data file.
class init_adstring : public named_adstring {
 public:
  init_adstring() = default;
  // Stops the run when the data file is missing; otherwise sets the name and
  // reads the word.
  void allocate(const char* name);
};

// The next line of the data file, blanks and punctuation included; comment
// lines before it are passed over, its line end is consumed and not kept.
class init_line_adstring : public named_adstring {
 public:
  init_line_adstring() = default;
  void allocate(const char* name);
};
