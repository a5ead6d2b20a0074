// Element counts of containers, as ints; an empty container counts 0. The
// regressions and means of the arithmetic divide by them.
#pragma once

class dvector;

// upper index - lower index + 1, or 0 when the vector has no block.
int size_count(const dvector& v);
