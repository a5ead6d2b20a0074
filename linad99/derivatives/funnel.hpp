// Funnels: a stretch of recorded operations collapsed into one gradient-stack
// entry. Everything recorded after ad_begin_funnel() up to the assignment to a
// funnel_dvariable is swept at once; the partial derivatives of the funnel's
// value with respect to every cell it depends on are kept on the
// derivative-information stack, and the stretch is replaced by one entry that
// applies them in the real reverse sweep. A long sub-computation repeated many
// times (a group of importance samples) then costs one entry and its
// non-zero partials instead of its whole recording.
#pragma once

#include "variables/prevariable.hpp"

// Marks the start of a funnel (nothing while derivatives are off). Funnels
// nest: each collapse stops at the newest mark. A mark no funnel consumed
// is passed over by the reverse sweep.
void ad_begin_funnel();
// Collapses everything recorded since the newest mark (all of the recording
// when there is none) into one entry for the result of the newest entry, the
// assignment that ends the funnel. Nothing while derivatives are off; a
// warning and nothing else when nothing has been recorded.
void funnel_gradcalc();
// The derivative routine of a collapsed funnel.
void funnel_derivatives();
// The routine of a funnel's start mark; it does nothing.
void funnel_start();

// A variable whose assignment ends a funnel.
class funnel_dvariable : public dvariable {
 public:
  funnel_dvariable() = default;
  // Assigns y as a dvariable does, then collapses the funnel.
  funnel_dvariable& operator=(const prevariable& y);
  funnel_dvariable& operator=(const funnel_dvariable& y) {
    return *this = static_cast<const prevariable&>(y);
  }
};
