// Integer extrema used by the engine's index arithmetic.
#pragma once

// The smaller of a and b; b when they are equal.
inline int min(int a, int b) { return a < b ? a : b; }
