// The name every named object of a model carries: data objects, named
// variables and the parameter objects built on them. Reports and parameter
// files label an object's values with it. A tag belongs to one object: a copy
// holds its own text, and assigning one named object to another copies the
// values only, so an object keeps the name its allocate gave it.
#pragma once

#include "strings/adstring.hpp"

// A label as the reports write it: a pointer to text owned by someone else
// (normally the object's tag), which must outlive the label.
class label_class {
 public:
  label_class(const char* s) : name(s) {}
  const char* mychar() const { return name; }

 private:
  const char* name;
};

class model_name_tag {
 public:
  model_name_tag() = default;
  // An independent copy of the text: renaming either object later leaves the
  // other one's name alone.
  model_name_tag(const model_name_tag& other) : name(static_cast<const char*>(other.name)) {}
  // The target keeps its name (see the top of this file).
  model_name_tag& operator=(const model_name_tag&) { return *this; }
  ~model_name_tag() = default;

  // The name becomes s (a null s gives the empty name).
  void allocate(const char* s);
  // The name's text; valid until the name is next set.
  label_class label() const;
  const adstring& get_name() const { return name; }

 protected:
  adstring name;
};
