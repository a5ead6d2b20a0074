// The data of the models with one row of observations per group: the
// number of groups, the number of observations per group and the table.
#pragma once

#include <quillet.hpp>

class model_data : public ad_comm {
 public:
  data_int ngroups;
  data_int nobs;
  data_matrix y;

  model_data(int argc, char** argv) : ad_comm(argc, argv) {
    ngroups.allocate("ngroups");
    nobs.allocate("nobs");
    y.allocate(1, ngroups, 1, nobs, "y");
  }
};
