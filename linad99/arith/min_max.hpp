// Extrema of two numbers: integers for the engine's index arithmetic, doubles
// for the numerics. On a tie, and whenever a comparison fails (a NaN), each
// returns its second argument.
#pragma once

// The smaller of a and b; b when they are equal.
inline int min(int a, int b) { return a < b ? a : b; }
// The larger of a and b; b when they are equal.
inline int max(int a, int b) { return a > b ? a : b; }
// The largest of a, b and c.
inline int max(int a, int b, int c) { return max(max(a, b), c); }

// a if a < b, else b.
inline double min(double a, double b) { return a < b ? a : b; }
// a if a > b, else b.
inline double max(double a, double b) { return a > b ? a : b; }
