// The out-of-line pieces of the matrix row mechanics: the bound-fault report
// of the safe build's accessors (kept cold so an inline accessor stays a
// compare and a load) and the bound test of the index vectors of ragged
// allocations.
#include "containers/matrix_rows.hpp"

#include <string>

#include "containers/ivector.hpp"

int ivector_check(const ivector& v, int lb, int ub) {
  return v.indexmin() != lb || v.indexmax() != ub ? 1 : 0;
}

void report_matrix_bound(const char* text, const char* suffix, int index, int status) {
  ad_fatal(std::string(text) + suffix + std::to_string(index), status);
}
