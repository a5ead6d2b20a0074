// Independent variables and the vector that holds them.
#include "df1b2/init_df1b2variable.hpp"

#include "df1b2/container_checks.hpp"
#include "df1b2/shared_elements.hpp"
#include "random_effects/init_df1b2vector.hpp"

init_df1b2variable** init_df1b2variable::list = nullptr;
int init_df1b2variable::num_variables = 0;

namespace {

// The unit first derivative of variable number j, where j is one of the
// current calculation's directions.
void set_direction(init_df1b2variable& v, int j) {
  if (j >= 1 && j <= df1b2variable::nvar) v.u_dot[j - 1] = 1.0;
}

}  // namespace

init_df1b2variable::init_df1b2variable(int j) : df1b2variable(static_cast<adkludge1*>(nullptr)), index(j) {
  ind_index = j;
  set_direction(*this, j);
}

init_df1b2variable& init_df1b2variable::operator=(double x) {
  initialize();
  *u = x;
  set_direction(*this, index);
  return *this;
}

init_df1b2vector::~init_df1b2vector() { shared_elements<init_df1b2variable>::release(elements_); }

void init_df1b2vector::allocate(int lb, int ub) {
  deallocate();
  if (ub < lb) return;
  const auto make = [](init_df1b2variable* place, int k) { new (place) init_df1b2variable(k + 1); };
  const int n = ub - lb + 1;
  // A vector made for call after call keeps its storage.
  if (elements_ == nullptr || !elements_->refill(n, make)) {
    shared_elements<init_df1b2variable>::release(elements_);
    elements_ = shared_elements<init_df1b2variable>::create(n, make);
  }
  index_min = lb;
  index_max = ub;
  ptr = elements_->first() - lb;
}

void init_df1b2vector::deallocate() {
  if (elements_ != nullptr) elements_->empty();
  ptr = nullptr;
  index_min = 1;
  index_max = 0;
}

init_df1b2variable& init_df1b2vector::operator()(int i) const {
  check_df1b2_index("init_df1b2vector", i, index_min, index_max);
  return ptr[i];
}

init_df1b2variable& init_df1b2vector::operator[](int i) const { return (*this)(i); }
