// Operations of the second-order layer whose contract is to do nothing; no
// code here calls them, and a caller may rely on their leaving every
// argument as it was.
#pragma once

class df1b2variable;

inline void increment_pointer(void*&, int) {}
inline void xxx_yyy(df1b2variable*) {}
