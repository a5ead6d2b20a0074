// Makes large allocations fail in a test: while it lives, the process may
// obtain at most a given amount of data memory beyond what it holds now. The
// data limit is used rather than the address-space limit because the address
// sanitizer reserves far more address space than any such limit allows.
#pragma once

#include <sys/resource.h>

class data_growth_limit {
 public:
  explicit data_growth_limit(long bytes);
  ~data_growth_limit();
  data_growth_limit(const data_growth_limit&) = delete;
  data_growth_limit& operator=(const data_growth_limit&) = delete;

 private:
  rlimit saved_;
};
