// The identifier check of the tape's record readers.
#include "tape/identifier_check.hpp"

#include <cstring>
#include <string>

#include "engine/exit_hooks.hpp"
#include "tape/test_smartlist.hpp"

void checkidentiferstring(const char* id, test_smartlist& list) {
  const int n = static_cast<int>(std::strlen(id));
#ifdef MORVIL_SAFE_BUILD
  if (std::memcmp(list.bptr, id, static_cast<std::size_t>(n)) != 0) {
    // Four bytes, or fewer where the allocation ends first.
    const long room = list.true_buffend - list.bptr + 1;
    const std::string found(list.bptr, static_cast<std::size_t>(room < 4 ? (room > 0 ? room : 0) : 4));
    ad_fatal(std::string("Error in string identifer in list value should be ") + id + "\n it appears to be " +
                 found + " ... \n",
             1);
    return;
  }
#endif
  list.bptr += n;
}
