// Opening modes given as an int, the way the file streams of this library
// are called (for example 12 for input and binary). The int carries the bits
// of std::ios_base::openmode; this turns it back into the standard type so a
// stream can be opened with it. Bits that name no standard flag are ignored.
#pragma once

#include <ios>

std::ios_base::openmode openmode_from_int(int mode);
