// The tape's construction: six lists, each with a spill file of its own whose
// stem is the tape's name and the list's.
#include "tape/df1b2_gradlist.hpp"

#include <string>

int df1b2_gradlist::no_derivatives = 0;

df1b2_gradlist::df1b2_gradlist(unsigned int list_size, unsigned int nlist_size, unsigned int list2_size,
                               unsigned int nlist2_size, unsigned int list3_size, unsigned int nlist3_size,
                               const adstring& name) {
  const std::string stem = static_cast<const char*>(name);
  list.allocate(list_size, (stem + "_list").c_str());
  nlist.allocate(nlist_size, (stem + "_nlist").c_str());
  list2.allocate(list2_size, (stem + "_list2").c_str());
  nlist2.allocate(nlist2_size, (stem + "_nlist2").c_str());
  list3.allocate(list3_size, (stem + "_list3").c_str());
  nlist3.allocate(nlist3_size, (stem + "_nlist3").c_str());
}
