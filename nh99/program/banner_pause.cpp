// The banner pause: no pause takes place.
#include "program/banner_pause.hpp"

void adwait(double) {}
