// Smooth positive floors of df1b2variables, built of recorded operations:
// at or above eps the argument itself (a share of its block, nothing
// recorded); below eps a value that joins it smoothly and stays positive,
// with a penalty added to pen for how far the floor had to push.
#pragma once

#include "df1b2/df1b2variable.hpp"
#include "df1b2/df1b2vector.hpp"

// eps / (2 - x/eps) below eps, and pen += 0.01 (x - eps)^2 there.
df1b2variable posfun(const df1b2variable& x, double eps, df1b2variable& pen);
df1b2variable posfun(const df1b2variable& x, double eps);
// With y = (eps - x)/eps below eps: eps / (1 + y + y^2 + y^3), and pen += 0.01 y^3.
df1b2variable posfun2(const df1b2variable& x, double eps, df1b2variable& pen);
// The slope of posfun's value: 1 at or above eps (a new variable), else 1/(2 - x/eps)^2.
df1b2variable dfposfun(const df1b2variable& x, double eps);
// Element i: posfun(v(i), eps, pen), in a vector with blocks of its own.
df1b2vector posfun(const df1b2vector& v, double eps, df1b2variable& pen);
