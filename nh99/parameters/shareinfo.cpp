// Construction and release of the sharing record. The record owns the three
// descriptor copies made here and the inverse map and group map that the
// mapping of a phase puts in place.
#include "parameters/shareinfo.hpp"

#include "containers/i3_array.hpp"
#include "containers/index_type.hpp"

shareinfo::shareinfo(const index_type& sf, const index_type& af)
    : sflags(new index_type(sf)),
      original_sflags(new index_type(sf)),
      aflags(new index_type(af)),
      invflags(nullptr),
      bmap(nullptr),
      dimension(0),
      maxshare(0),
      current_phase(-1) {}

shareinfo::~shareinfo() {
  delete sflags;
  sflags = nullptr;
  delete original_sflags;
  original_sflags = nullptr;
  delete aflags;
  aflags = nullptr;
  delete invflags;
  invflags = nullptr;
  delete bmap;
  bmap = nullptr;
  maxshare = 0;
  current_phase = -1;
}
