// Allocation, sharing and assignment of df1b2 vectors.
#include "df1b2/df1b2vector.hpp"

#include <string>

#include "containers/dvector.hpp"
#include "engine/exit_hooks.hpp"

namespace {

// Called before the first element is written, so a mismatch leaves the target as it was.
bool same_bounds(int lb, int ub, int xlb, int xub, const char* operation) {
  if (lb == xlb && ub == xub) return true;
  ad_fatal(std::string("Index bounds do not match in df1b2vector& operator = (") + operation + ")\n", 1);
  return false;
}

}  // namespace

template <class Make>
void df1b2vector::make_elements(int lb, int ub, Make make) {
  deallocate();
  if (ub < lb) return;
  elements_ = shared_elements<df1b2variable>::create(ub - lb + 1, [&](df1b2variable* place, int) { make(place); });
  index_min = lb;
  index_max = ub;
  v = elements_->first();
  // With lb = 2 the origin moves two strides back, so that v + 2 * pointersize() is the first
  // element.
  move_origin(-lb);
}

void df1b2vector::allocate(int lb, int ub) {
  make_elements(lb, ub, [](df1b2variable* place) { new (place) df1b2variable(); });
}

void df1b2vector::initialize() {
  // The assignment of a double writes into the element's block, so elements made by noallocate()
  // must have been given one first.
  for (int i = index_min; i <= index_max; ++i) (*this)(i) = 0.0;
}

void df1b2vector::noallocate(int lb, int ub) {
  make_elements(lb, ub, [](df1b2variable* place) { new (place) df1b2variable(static_cast<const newadkludge*>(nullptr)); });
}

// The view keeps the origin of the whole vector and narrows just the bounds, so elements keep
// their numbers: v(3, 5) is indexed 3..5, not 1..3.
df1b2vector::df1b2vector(const predf1b2vector& p)
    : df1b2vector_header(*p.p), elements_(p.p->elements_) {
  check_df1b2_index("df1b2vector", p.lb, p.p->index_min, p.p->index_max);
  check_df1b2_index("df1b2vector", p.ub, p.p->index_min, p.p->index_max);
  index_min = p.lb;
  index_max = p.ub;
  if (elements_) elements_->add_holder();
}

df1b2vector::df1b2vector(const df1b2vector& x) : df1b2vector_header(x), elements_(x.elements_) {
  if (elements_) elements_->add_holder();
}

df1b2vector::~df1b2vector() { deallocate(); }

void df1b2vector::deallocate() {
  shared_elements<df1b2variable>::release(elements_);
  elements_ = nullptr;
  v = nullptr;
  index_min = 1;
  index_max = 0;
}

df1b2vector& df1b2vector::operator=(const df1b2vector& x) {
  if (this == &x) return *this;
  // Sharing instead of copying: later writes to an element through either vector are seen in both.
  if (!allocated()) {
    static_cast<df1b2vector_header&>(*this) = x;
    elements_ = x.elements_;
    if (elements_) elements_->add_holder();
    return *this;
  }
  if (!same_bounds(index_min, index_max, x.index_min, x.index_max, "const df1b2vector&")) return *this;
  // An element without a block takes a share of x(i)'s block here; one with a block receives a
  // recorded copy.
  for (int i = index_min; i <= index_max; ++i) (*this)(i) = x(i);
  return *this;
}

// Unlike the assignment above, this cannot give an unallocated vector its elements: its bounds
// 1..0 fail the test against a non-empty x, so allocate first.
df1b2vector& df1b2vector::operator=(const dvector& x) {
  if (!same_bounds(index_min, index_max, x.indexmin(), x.indexmax(), "const dvector&")) return *this;
  for (int i = index_min; i <= index_max; ++i) (*this)(i) = x(i);
  return *this;
}
