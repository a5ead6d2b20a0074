// The notation manipulators: each tag, inserted into a stream, changes only
// the stream's format flags.
#include "io/stream_format.hpp"

#include <ostream>

preshowpoint setshowpoint() { return preshowpoint(); }
prefixed setfixed() { return prefixed(); }
prescientific setscientific() { return prescientific(); }

std::ostream& operator<<(std::ostream& s, preshowpoint) {
  s.setf(std::ios::showpoint);
  return s;
}

std::ostream& operator<<(std::ostream& s, prefixed) {
  s.unsetf(std::ios::scientific);
  s.setf(std::ios::fixed);
  return s;
}

std::ostream& operator<<(std::ostream& s, prescientific) {
  s.unsetf(std::ios::fixed);
  s.setf(std::ios::scientific);
  return s;
}
