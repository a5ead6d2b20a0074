// Shared elements of vector and matrix parameters: the mapping of a phase
// (which groups are estimated and how they are numbered), the setters of the
// sharing record, and the vector and matrix forms of setshare, the count and
// the two transfers. A group is one independent variable: in each phase the
// groups with an active element are numbered 1, 2, ... in the order of their
// group numbers, and every active element of group g takes entry g.
#include "parameters/shared_parameters.hpp"

#include <iostream>
#include <string>

#include "containers/dvar3_array.hpp"
#include "containers/i3_array.hpp"
#include "containers/imatrix.hpp"
#include "containers/index_type.hpp"
#include "containers/ivector.hpp"
#include "engine/exit_hooks.hpp"
#include "io/text_array_io.hpp"
#include "parameters/bound_transforms.hpp"
#include "parameters/initial_params.hpp"
#include "parameters/shareinfo.hpp"

namespace {

// The index arrives as a constant reference but belongs to the caller; moving it here is how the
// next parameter object learns where its entries begin.
int& advance(const int& ii) { return const_cast<int&>(ii); }

int flag_at(const index_type& f, int i) { return f(i).integer(); }
int flag_at(const index_type& f, int i, int j) { return f(i)(j).integer(); }

// A start of 0 is inactive in every phase; a start of 2 is inactive in phase 1 and active from
// phase 2 on.
bool active_in(int start, int phase) { return start != 0 && start <= phase; }

// New numbers over gmin..gmax: a group keeps a number only when one of its
// elements is active (used(g) = 1), the groups above an unused one moving
// down by one. Returns the number of groups kept.
int renumber(const ivector& used, ivector& n) {
  // Example: used = 1, 0, 1, 1 over the groups 3..6 gives n = 1, 0, 2, 3 and returns 3. Every n(g)
  // is written, so the caller need not clear n.
  int k = 0;
  for (int g = used.indexmin(); g <= used.indexmax(); ++g) n(g) = used(g) ? ++k : 0;
  return k;
}

}  // namespace

// --- setters of the record ----------------------------------------------------

void shareinfo::set_shareflags(const index_type& sf) {
  // The old flags are deleted before sf is read, so sf must not be the object held here; the
  // mappings pass freshly built flags. The other setters work the same way.
  delete sflags;
  sflags = new index_type(sf);
}

void shareinfo::set_original_shareflags(const index_type& sf) {
  // The mappings read the group numbers from here and leave them alone. They overwrite sflags with
  // the phase's numbering, where inactive elements are 0, so the next phase could not be derived
  // from sflags.
  delete original_sflags;
  original_sflags = new index_type(sf);
}

void shareinfo::set_activeflags(const index_type& af) {
  delete aflags;
  aflags = new index_type(af);
}

void shareinfo::set_invflags(const index_type& inv) {
  delete invflags;
  invflags = new index_type(inv);
}

void shareinfo::set_bmap(const i3_array& map) {
  delete bmap;
  bmap = new i3_array(map);
}

void shareinfo::reset_shareflags(const index_type& sf) { set_shareflags(sf); }

void shareinfo::reset_bmap(const i3_array& map) { set_bmap(map); }

// --- mappings -------------------------------------------------------------------

void shareinfo::get_inv_vector_shared(int phase) {
  // A phase that is already mapped returns at once, so callers may ask repeatedly; the flags are
  // looked at again only when the phase differs.
  if (phase == current_phase) return;
  current_phase = phase;
  const index_type& o = *original_sflags;
  const index_type& a = *aflags;
  if (o.dimension() != 1) ad_fatal("error \n", 1);
  const int lo = o.indexmin();
  const int hi = o.indexmax();
  if (hi < lo) {
    maxshare = 0;
    reset_shareflags(index_type(ivector(1, 0)));
    set_invflags(index_type(ivector(1, 0)));
    return;
  }
  ivector group(lo, hi), on(lo, hi);
  for (int e = lo; e <= hi; ++e) {
    group(e) = flag_at(o, e);
    on(e) = active_in(flag_at(a, e), phase) ? 1 : 0;
  }
  int gmin = group(lo), gmax = group(lo);
  for (int e = lo; e <= hi; ++e) {
    if (group(e) < gmin) gmin = group(e);
    if (group(e) > gmax) gmax = group(e);
  }
  // Indexed by group number over the whole span, so the numbers need not start at 1 or be
  // consecutive, though widely spaced ones cost storage. One active element keeps a group in use,
  // while its other elements may start later.
  ivector used(gmin, gmax), n(gmin, gmax);
  used.initialize();
  for (int e = lo; e <= hi; ++e)
    if (on(e)) used(group(e)) = 1;
  maxshare = renumber(used, n);

  ivector s(lo, hi);
  ivector r(1, maxshare);
  r.initialize();
  // An inactive element gets 0 even when its group is in use, and r takes the group's first active
  // element. Example: groups 1, 1, 2, 3 with start phases 2, 1, 2, 1 give in phase 1 n = 1, 0, 2,
  // so s = 0, 1, 0, 2 and r = 2, 4.
  for (int e = lo; e <= hi; ++e) {
    s(e) = on(e) ? n(group(e)) : 0;
    if (s(e) && r(s(e)) == 0) r(s(e)) = e;
  }
  reset_shareflags(index_type(s));
  set_invflags(index_type(r));
}

// Besides the numbering this form builds bmap, the member list of each active group, which the
// transfers for 3-d arrays walk. Unlike the vector form it demands one start phase per group, so a
// group is active as a whole or not at all.
void shareinfo::get_inv_matrix_shared(int phase) {
  if (phase == current_phase) return;
  current_phase = phase;
  const index_type& o = *original_sflags;
  const index_type& a = *aflags;
  if (o.dimension() != 2) ad_fatal("error \n", 1);
  const int lo = o.indexmin();
  const int hi = o.indexmax();
  if (hi < lo) {
    maxshare = 0;
    reset_bmap(i3_array(1, 0));
    reset_shareflags(index_type(imatrix(1, 0)));
    set_invflags(index_type(imatrix(1, 0, 1, 2)));
    return;
  }

  // Group numbers and start phases of the elements, in the shape of o.
  ivector cmin(lo, hi), cmax(lo, hi);
  // Each row keeps its own column range, and the arrays below copy that shape. The active flags
  // are read at the same indices, so they must cover them.
  for (int i = lo; i <= hi; ++i) {
    const index_type row = o(i);
    cmin(i) = row.indexmin();
    cmax(i) = row.indexmax();
  }
  imatrix group(lo, hi, cmin, cmax), start(lo, hi, cmin, cmax);
  bool any = false;
  int gmin = 0, gmax = 0;
  for (int i = lo; i <= hi; ++i) {
    for (int j = cmin(i); j <= cmax(i); ++j) {
      group(i, j) = flag_at(o, i, j);
      start(i, j) = flag_at(a, i, j);
      if (!any || group(i, j) < gmin) gmin = group(i, j);
      if (!any || group(i, j) > gmax) gmax = group(i, j);
      any = true;
    }
  }
  // Rows without a single element leave no group; the range 1..0 makes the arrays by group empty
  // and k 0.
  if (!any) gmin = 1, gmax = 0;

  // Every element of a group must start in the same phase as its first one.
  ivector first_start(gmin, gmax), seen(gmin, gmax);
  seen.initialize();
  first_start.initialize();
  for (int i = lo; i <= hi; ++i) {
    for (int j = cmin(i); j <= cmax(i); ++j) {
      const int g = group(i, j);
      if (!seen(g)) {
        seen(g) = 1;
        first_start(g) = start(i, j);
      }
    }
  }
  // Passing this check is what lets first_start(g) alone decide below whether group g is active.
  for (int g = gmin; g <= gmax; ++g) {
    if (!seen(g)) continue;
    for (int i = lo; i <= hi; ++i) {
      for (int j = cmin(i); j <= cmax(i); ++j) {
        if (group(i, j) == g && start(i, j) != first_start(g)) {
          ad_fatal("Sanity error in grouping/active flags\nfor indices (" + std::to_string(i) + "," +
                       std::to_string(j) + ")\n",
                   1);
        }
      }
    }
  }

  ivector used(gmin, gmax), n(gmin, gmax);
  for (int g = gmin; g <= gmax; ++g) used(g) = (seen(g) && active_in(first_start(g), phase)) ? 1 : 0;
  const int k = renumber(used, n);

  imatrix s(lo, hi, cmin, cmax);
  imatrix r(1, k, 1, 2);
  ivector size(1, k);
  size.initialize();
  // size(g) counts the members, and the first one met, rows before columns, becomes the
  // representative in r. Example: rows (5, 5) and (7, 5), all active, give s = (1, 1) and (2, 1),
  // r = (1, 1) and (2, 1), size = 3, 1.
  for (int i = lo; i <= hi; ++i) {
    for (int j = cmin(i); j <= cmax(i); ++j) {
      const int g = used(group(i, j)) ? n(group(i, j)) : 0;
      s(i, j) = g;
      if (g && ++size(g) == 1) r(g, 1) = i, r(g, 2) = j;
    }
  }
  // The vector size gives each slice its own number of rows. In the example map(1) lists (1, 1),
  // (1, 2), (2, 2) and map(2) lists (2, 1).
  i3_array map(1, k, 1, size, 1, 2);
  ivector filled(1, k);
  filled.initialize();
  for (int i = lo; i <= hi; ++i) {
    for (int j = cmin(i); j <= cmax(i); ++j) {
      const int g = s(i, j);
      if (!g) continue;
      const int t = ++filled(g);
      map(g, t, 1) = i;
      map(g, t, 2) = j;
    }
  }

  std::cout << "\n";
  for (int g = 1; g <= k; ++g) std::cout << map(g) << "\n\n";
  reset_bmap(map);
  maxshare = k;
  reset_shareflags(index_type(s));
  set_invflags(index_type(r));
  std::cout << s << "\n";
}

// --- setshare -------------------------------------------------------------------

void setshare_vector(initial_params& p, const index_type& sf, const index_type& af) {
  // An earlier record is dropped first, so a second setshare replaces the sharing instead of
  // adding to it.
  delete p.share_flags;
  p.share_flags = new shareinfo(sf, af);
  p.share_flags->get_dimension() = sf.dimension();
  if (sf.dimension() == 2) ad_fatal_stdout(" Error dim too high\n", 1);
  p.share_flags->get_inv_vector_shared(initial_params::current_phase);
}

void setshare_matrix(initial_params& p, int rowmin, int rowmax, const index_type& sf,
                     const index_type& af) {
  delete p.share_flags;
  p.share_flags = new shareinfo(sf, af);
  const int dim = sf.dimension();
  p.share_flags->get_dimension() = dim;
  // One flag per row: the vector mapping serves, with the row numbers as its elements.
  if (dim == 1) {
    p.share_flags->get_inv_vector_shared(initial_params::current_phase);
    return;
  }
  if (dim != 2) ad_fatal("Error\n", 1);
  std::cout << 2 << " " << af.dimension() << "\n";
  if (sf.indexmin() != rowmin || sf.indexmax() != rowmax || sf.indexmin() != af.indexmin() ||
      sf.indexmax() != af.indexmax()) {
    ad_fatal("sanity error\n", 1);
  }
  p.share_flags->get_inv_matrix_shared(initial_params::current_phase);
}

// --- count and transfers ----------------------------------------------------------

int shared_size_count_vector(shareinfo& s) {
  // The count is where a new phase gets its mapping. The vector and matrix transfers below do not
  // remap, so the count has to run first in every phase.
  if (initial_params::current_phase != s.get_current_phase())
    s.get_inv_vector_shared(initial_params::current_phase);
  return s.get_maxshare();
}

int shared_size_count_matrix(shareinfo& s) {
  if (initial_params::current_phase != s.get_current_phase()) {
    if (s.get_dimension() == 1)
      s.get_inv_vector_shared(initial_params::current_phase);
    else
      s.get_inv_matrix_shared(initial_params::current_phase);
  }
  return s.get_maxshare();
}

namespace {

// Group of matrix element (i, j) and whether it is estimated now; flags of
// dimension 1 give the whole row i one group.
int matrix_group(shareinfo& s, int i, int j) {
  const index_type& a = *s.get_activeflags();
  const index_type& g = *s.get_shareflags();
  // The result 0 means that the element is not estimated now, and the transfers then leave it at
  // its present value.
  if (s.get_dimension() == 1)
    return active_in(flag_at(a, i), initial_params::current_phase) ? flag_at(g, i) : 0;
  return active_in(flag_at(a, i, j), initial_params::current_phase) ? flag_at(g, i, j) : 0;
}

// The representative of group g: its first active element.
double representative(shareinfo& s, const dvar_matrix& m, int g) {
  const index_type& r = *s.get_invflags();
  if (s.get_dimension() == 1) {
    // r holds a row number here. The whole row is one group, so its lowest column speaks for it.
    const int i = flag_at(r, g);
    return m(i).elem_value(m(i).indexmin());
  }
  return m.elem_value(flag_at(r, g, 1), flag_at(r, g, 2));
}

}  // namespace

void shared_set_value_vector(shareinfo& s, const dvar_vector& v, const dvar_vector& x,
                             const int& ii) {
  const index_type& a = *s.get_activeflags();
  const index_type& g = *s.get_shareflags();
  // ii stays put during the loop because several elements may read one entry; it moves once, past
  // all groups. Example: with ii = 5 and two groups, group 1 reads x(5), group 2 reads x(6), and
  // ii ends at 7.
  for (int e = v.indexmin(); e <= v.indexmax(); ++e) {
    if (active_in(flag_at(a, e), initial_params::current_phase)) v(e) = x(ii + flag_at(g, e) - 1);
  }
  advance(ii) += s.get_maxshare();
}

void shared_set_value_matrix(shareinfo& s, const dvar_matrix& m, const dvar_vector& x,
                             const int& ii) {
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
    for (int j = m(i).indexmin(); j <= m(i).indexmax(); ++j) {
      const int g = matrix_group(s, i, j);
      if (g) m(i, j) = x(ii + g - 1);
    }
  }
  advance(ii) += s.get_maxshare();
}

void shared_set_value_matrix(shareinfo& s, const dvar_matrix& m, const dvar_vector& x,
                             const int& ii, double minb, double maxb, const dvariable& pen) {
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
    for (int j = m(i).indexmin(); j <= m(i).indexmax(); ++j) {
      const int g = matrix_group(s, i, j);
      // boundp runs for each element, not once per group, so a group of three hands pen to it
      // three times.
      if (g) m(i, j) = boundp(x(ii + g - 1), minb, maxb, pen);
    }
  }
  advance(ii) += s.get_maxshare();
}

void shared_set_value_inv_vector(shareinfo& s, const dvar_vector& v, const dvector& x,
                                 const int& ii) {
  const index_type& r = *s.get_invflags();
  // One entry per group, in the order in which the set functions read them. Only the
  // representative's value is kept: a group starting at 0.3 and 0.5 writes 0.3, and the next set
  // gives both elements 0.3.
  for (int g = 1; g <= s.get_maxshare(); ++g)
    const_cast<dvector&>(x)(advance(ii)++) = v.elem_value(flag_at(r, g));
}

void shared_set_value_inv_matrix(shareinfo& s, const dvar_matrix& m, const dvector& x,
                                 const int& ii) {
  for (int g = 1; g <= s.get_maxshare(); ++g)
    const_cast<dvector&>(x)(advance(ii)++) = representative(s, m, g);
}

void shared_set_value_inv_matrix(shareinfo& s, const dvar_matrix& m, const dvector& x,
                                 const int& ii, double minb, double maxb) {
  // boundpin undoes the boundp of the bounded set function, so both must be given the same minb
  // and maxb.
  for (int g = 1; g <= s.get_maxshare(); ++g)
    const_cast<dvector&>(x)(advance(ii)++) = boundpin(representative(s, m, g), minb, maxb);
}

// --- rows of 3-d arrays -------------------------------------------------------------

namespace {

// The rows are mapped by the matrix form only: the vector form builds no
// member lists.
void map_rows_for_current_phase(shareinfo& s) {
  if (s.get_dimension() != 2) ad_fatal("error \n", 1);
  if (initial_params::current_phase != s.get_current_phase())
    s.get_inv_matrix_shared(initial_params::current_phase);
}

const dvar_vector& member_row(const dvar3_array& a, const i3_array& map, int g, int t) {
  // The first number of a member is the slice and the second the row: here the flags' elements
  // stand for whole rows.
  return a(map(g, t, 1))(map(g, t, 2));
}

int row_length(const dvar_vector& r) { return !r ? 0 : r.indexmax() - r.indexmin() + 1; }

}  // namespace

int shared_size_count_d3array(shareinfo& s, const dvar3_array& a) {
  map_rows_for_current_phase(s);
  const i3_array& map = s.get_bmap();
  int n = 0;
  // A group takes as many entries as its first row has elements, so the total is not the number of
  // groups: two groups with rows of 4 and 3 elements need 7.
  for (int g = map.slicemin(); g <= map.slicemax(); ++g) n += row_length(member_row(a, map, g, 1));
  return n;
}

void shared_set_value_d3array(shareinfo& s, const dvar3_array& a, const dvar_vector& x, const int& ii) {
  map_rows_for_current_phase(s);
  const i3_array& map = s.get_bmap();
  for (int g = map.slicemin(); g <= map.slicemax(); ++g) {
    // Every row of the group reads again from start. The offset k counts from each row's own
    // lowest index, so rows with different lower bounds still line up.
    const int start = ii;
    int last_length = 0;
    for (int t = map(g).rowmin(); t <= map(g).rowmax(); ++t) {
      const dvar_vector& r = member_row(a, map, g, t);
      last_length = row_length(r);
      for (int k = 0; k < last_length; ++k) r(r.indexmin() + k) = x(start + k);
    }
    // The last row's length moves the index while the count used the first row's, so the rows of a
    // group must be equally long for the two to agree.
    advance(ii) = start + last_length;
  }
}

void shared_set_value_inv_d3array(shareinfo& s, const dvar3_array& a, const dvector& x, const int& ii) {
  map_rows_for_current_phase(s);
  const index_type& rep = *s.get_invflags();
  for (int g = 1; g <= s.get_maxshare(); ++g) {
    const dvar_vector& r = a(flag_at(rep, g, 1))(flag_at(rep, g, 2));
    // An unallocated row writes nothing and leaves ii alone, matching its length of 0 in the
    // count.
    if (!r) continue;
    for (int k = r.indexmin(); k <= r.indexmax(); ++k)
      const_cast<dvector&>(x)(advance(ii)++) = r.elem_value(k);
  }
}
