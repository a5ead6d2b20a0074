// The named strings and the data strings. A data string reads one field of
// the data file: a word through the file's word reader, a line through its
// line reader up to the line end, so the data objects declared after it
// still find their values on the lines that follow.
#include "named_objects/named_strings.hpp"

#include <string>

#include "io/cifstream.hpp"
#include "named_objects/data_objects.hpp"
#include "program/ad_comm.hpp"

void named_adstring::allocate(const char* s, const char* name) {
  model_name_tag::allocate(name);
  adstring::operator=(adstring(s));
}

named_adstring& named_adstring::operator=(const adstring& t) {
  adstring::operator=(t);
  return *this;
}

named_adstring& named_adstring::operator=(const char* t) {
  adstring::operator=(adstring(t));
  return *this;
}

void init_adstring::allocate(const char* name) {
  check_datafile_pointer(ad_comm::global_datafile);
  model_name_tag::allocate(name);
  cifstream* in = ad_comm::global_datafile;
  if (in == nullptr) return;  // the exit hook returned
  adstring word;
  *in >> word;
  adstring::operator=(word);
}

void init_line_adstring::allocate(const char* name) {
  check_datafile_pointer(ad_comm::global_datafile);
  model_name_tag::allocate(name);
  cifstream* in = ad_comm::global_datafile;
  if (in == nullptr) return;  // the exit hook returned
  std::string line(cifstream::field_length + 1, '\0');
  in->getline(&line[0], cifstream::field_length, '\n');
  adstring::operator=(adstring(line.c_str()));
}
