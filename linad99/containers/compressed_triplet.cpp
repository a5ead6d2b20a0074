// Allocation of the compressed triplets: a two-row coordinate matrix and a
// value vector over the same entry range, and the order of the matrix they
// describe. Copies of a triplet share both (the members' own sharing).
#include "containers/compressed_triplet.hpp"

void dcompressed_triplet::allocate(int mmin, int mmax, int order) {
  n = order;
  coords.allocate(1, 2, mmin, mmax);
  x.allocate(mmin, mmax);
}

void dvar_compressed_triplet::allocate(int mmin, int mmax, int order) {
  n = order;
  coords.allocate(1, 2, mmin, mmax);
  x.allocate(mmin, mmax);
}
