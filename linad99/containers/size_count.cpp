// Element counts of containers.
#include "containers/size_count.hpp"

#include "containers/dvector.hpp"

int size_count(const dvector& v) { return v.allocated() ? v.size() : 0; }
