// Vectors of random-effects parameter numbers, the twins of the model's
// vectors of numbers: member i is an ordinary second-order parameter number,
// made and registered in index order by allocate. A vector owns its members
// and cannot be copied.
#pragma once

#include <memory>
#include <ostream>

#include "df1b2/df1b2_init_params.hpp"

class double_index_type;
class index_type;

template <class Element>
class df1b2_init_number_family {
 public:
  df1b2_init_number_family() = default;
  df1b2_init_number_family(const df1b2_init_number_family&) = delete;
  df1b2_init_number_family& operator=(const df1b2_init_number_family&) = delete;

  // Member i; no index is tested.
  Element& operator[](int i) const { return v[i]; }
  Element& operator()(int i) const { return v[i]; }
  int indexmin() const { return index_min; }
  int indexmax() const { return index_max; }
  int allocated() const { return v != nullptr; }

 protected:
  // Members min..max (none when max < min), registered in index order.
  void make_members(int min, int max);

  Element* v = nullptr;  // biased: v[i] is member i
  int index_min = 1;
  int index_max = 0;

 private:
  std::unique_ptr<Element[]> members_;
};

class df1b2_init_number_vector : public df1b2_init_number_family<df1b2_init_number> {
 public:
  // Member i active from phase[i].
  void allocate(int min, int max, const index_type& phase);
};

class df1b2_init_bounded_number_vector : public df1b2_init_number_family<df1b2_init_bounded_number> {
 public:
  // Member i between bmin[i] and bmax[i], active from phase[i].
  void allocate(int min, int max, const double_index_type& bmin, const double_index_type& bmax,
                const index_type& phase);
};

// Each member's value, then " ".
std::ostream& operator<<(std::ostream& s, const df1b2_init_number_vector& x);
std::ostream& operator<<(std::ostream& s, const df1b2_init_bounded_number_vector& x);
