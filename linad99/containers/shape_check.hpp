// The bound check that elementwise operations on two vectors make before they
// start: both must have the same lower and the same upper index.
#pragma once

class dvector;

// Returns when a and b have equal bounds; otherwise writes " Vector sizes do
// no match in" followed directly by text (the caller's signature) and ends
// the run through the exit hook with status 1.
void shape_check(const dvector& a, const dvector& b, char* text);
