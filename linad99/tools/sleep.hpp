// A pause of whole seconds for the estimation driver's test routines.
#pragma once

// Suspends the process for seconds seconds; returns the seconds left unslept
// when a signal ended the pause early, else 0. A negative count does not
// sleep and returns 0.
int ADSleep(int seconds);
