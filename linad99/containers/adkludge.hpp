// The empty tag that selects the tagged constructors of the allocation
// arguments ad_integer and ad_double (index and double index descriptors).
#pragma once

class adkludge {
  [[maybe_unused]] char u = 0;
};
