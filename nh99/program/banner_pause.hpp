// The pause the banner routine asks for after printing the banner. A model
// run must not stall for display purposes, so the pause takes no time.
#pragma once

// Returns at once, whatever the number of seconds asked for.
void adwait(double seconds);
