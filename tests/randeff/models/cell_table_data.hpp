// The data of the models with one observation per cell of a table of rows
// and columns: the numbers of rows and columns, then the table.
#pragma once

#include <quillet.hpp>

class model_data : public ad_comm {
 public:
  data_int nrows;
  data_int ncols;
  data_matrix y;

  model_data(int argc, char** argv) : ad_comm(argc, argv) {
    nrows.allocate("nrows");
    ncols.allocate("ncols");
    y.allocate(1, nrows, 1, ncols, "y");
  }
};
