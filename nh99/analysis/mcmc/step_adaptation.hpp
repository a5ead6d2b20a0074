// How the Metropolis chain adapts its step to the acceptance rate of the
// last window of draws early in a run.
#pragma once

// The factor the step is multiplied by at window acceptance rate w: 0.2
// below 0.15, 1.2 above 0.4, 1.5 above 0.5, 2 above 0.6, and 1 (no change)
// from 0.15 to 0.4; each limit belongs to the range below it.
double step_adaptation_factor(double w);
