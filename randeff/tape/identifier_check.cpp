// The report of an identifier that does not match at a reader's position.
#include "tape/identifier_check.hpp"

#include <string>

#include "engine/exit_hooks.hpp"

void identifier_mismatch(const char* id, const test_smartlist& list) {
  // Four bytes, or fewer where the allocation ends first.
  const long room = list.true_buffend - list.bptr + 1;
  const std::string found(list.bptr, static_cast<std::size_t>(room < 4 ? (room > 0 ? room : 0) : 4));
  ad_fatal(std::string("Error in string identifer in list value should be ") + id + "\n it appears to be " +
               found + " ... \n",
           1);
}
