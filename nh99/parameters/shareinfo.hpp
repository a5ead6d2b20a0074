// The sharing record of a vector or matrix parameter whose elements are
// grouped: each group of elements is one independent variable, and each
// element is estimated from a phase of its own. The parameter owns the record
// through initial_params::share_flags; the record owns the descriptors and the
// group map it points to, which are recomputed for each phase.
#pragma once

class i3_array;
class index_type;

class shareinfo {
 public:
  // Group numbers sf and start phases af, both shaped like the parameter.
  // The copies share the caller's descriptors; nothing is mapped yet.
  shareinfo(const index_type& sf, const index_type& af);
  ~shareinfo();
  shareinfo(const shareinfo&) = delete;
  shareinfo& operator=(const shareinfo&) = delete;

  index_type* get_shareflags() { return sflags; }
  index_type* get_original_shareflags() { return original_sflags; }
  index_type* get_activeflags() { return aflags; }
  index_type* get_invflags() { return invflags; }
  i3_array& get_bmap() { return *bmap; }
  int& get_current_phase() { return current_phase; }
  int& get_maxshare() { return maxshare; }
  int& get_dimension() { return dimension; }

  // Each stores its own copy of the argument in place of the field's object,
  // which it releases (shared_parameters.cpp).
  void set_shareflags(const index_type& sf);
  void set_original_shareflags(const index_type& sf);
  void set_activeflags(const index_type& af);
  void set_invflags(const index_type& inv);
  void set_bmap(const i3_array& map);
  void reset_shareflags(const index_type& sf);
  void reset_bmap(const i3_array& map);

  // Renumber the groups for a phase: the groups with an element active in
  // it become 1 .. maxshare in the order of their numbers. Both return at
  // once when the mapping is already that of the phase.
  void get_inv_vector_shared(int phase);
  void get_inv_matrix_shared(int phase);

 private:
  index_type* sflags;           // group numbers renumbered for current_phase; 0: not estimated
  index_type* original_sflags;  // group numbers as given
  index_type* aflags;           // 0: never estimated; p > 0: estimated from phase p
  index_type* invflags;         // first active element of each renumbered group
  i3_array* bmap;               // matrices: the active elements of each group
  int dimension;                // of the share flags, set by setshare; 0 until then
  int maxshare;                 // groups, that is independent variables, in current_phase
  int current_phase;            // phase of the mapping; -1 before the first
};
