// The index-error reporter: the numbers are written with standard error's
// current formatting.
#include "tools/vector_range_exception.hpp"

#include <iostream>

vector_range_exception::vector_range_exception(int i, int min, int max) {
  std::cerr << "Index " << i << " out of bounds minvalue = " << min << " maxvalue = " << max
            << std::endl;
}
