// Manipulators for the notation of real numbers on a text output stream:
// insert setshowpoint(), setfixed() or setscientific() to change the stream's
// flags; the tags themselves write nothing. Report and parameter files use
// them to fix how their numbers look.
#pragma once

#include <iosfwd>

class preshowpoint {};
class prefixed {};
class prescientific {};

preshowpoint setshowpoint();
prefixed setfixed();
prescientific setscientific();

// Sets the show-point flag.
std::ostream& operator<<(std::ostream& s, preshowpoint);
// Fixed notation: the scientific bit is cleared, the fixed bit set.
std::ostream& operator<<(std::ostream& s, prefixed);
// Scientific notation: the fixed bit is cleared, the scientific bit set.
std::ostream& operator<<(std::ostream& s, prescientific);
