// Cholesky factors of symmetric band matrices: the lower band factor L with
// L L' = S inside the band, of S's index range and bandwidth, and the
// log-determinant through it. Only the band is touched: order n bw^2 work.
// The flags are written in every form: 0 when every pivot was positive, 1 at
// the first that was not; the factor then holds the rows before the failing
// one and that row's entries left of the diagonal, zeros elsewhere.
#pragma once

#include "containers/banded_lower_triangular_matrix.hpp"
#include "containers/banded_symmetric_matrix.hpp"

// A pivot <= 0 writes "Error matrix not positive definite in choleski_decomp"
// to standard error and the run goes on with ierr = 1.
banded_lower_triangular_dmatrix choleski_decomp(const banded_symmetric_dmatrix& s, int& ierr);
// The same without the message.
banded_lower_triangular_dmatrix quiet_choleski_decomp(const banded_symmetric_dmatrix& s, int& ierr);

// 2 sum_i log L(i, i) of the factor above (its message included); 0 for an
// empty band. The flag is passed through untested: after a failure the sum
// runs over the partial factor, whose zeros give minus infinity.
double ln_det_choleski(const banded_symmetric_dmatrix& s, int& ierr);

// The factor as above, never ending the run. When the pivot p of row f fails,
// the factor's first element (L at S's first index twice) is replaced by the
// trust bound -(v' S v) / (v' v) >= 0 for the v with v(f) = 1, zeros after f,
// and the rows before f annihilated by the computed factor: how far the
// diagonal would have to rise to make S non-negative along v. A failed first
// pivot leaves the factor all zeros and writes "Error matrix not positive
// definite in choleski_decomp" to standard error only when ierr was 0 on
// entry; later failures are silent.
banded_lower_triangular_dmatrix choleski_decomp_trust_bound(const banded_symmetric_dmatrix& s, int& ierr);
