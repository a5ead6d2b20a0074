// The test bed of local calculations on f(x, y) = (2.5 + (x + 2 y))^2:
// plocal_tester records f with the ordinary operations; local_tester computes
// it as a local calculation on two local independents standing for x and y,
// and enters it on the main tape as one record ("DL" ... "EL"). The record's
// readers take the local function's partials up to the third order from local
// calculations replayed on the local tape, so that all three passes give
// what the ordinary records of the same function give.
#pragma once

#include "df1b2/df1b2variable.hpp"
#include "local/local_calculations.hpp"

df1b2variable plocal_tester(int k, const df1b2variable& x, const df1b2variable& y);
df1b2variable local_tester(int k, local_init_df1b2variable x, local_init_df1b2variable y);
