// Random-effects paths that later steps of this library build say so on
// standard error and end the run.
#pragma once

// "<what> is not available yet", then the exit hook with status 1.
void not_available(const char* what);
