// The independent second-order variables of a random-effects calculation,
// declared beside the Laplace calculator, which holds one by value. Element i
// of a vector allocated over lb..ub is the independent variable with number
// i - lb + 1: its first derivative is 1 in that direction and 0 in every
// other. The random-effects library defines the members (randeff/df1b2):
// only the calculator, which code linking that library makes, holds one.
#pragma once

class init_df1b2variable;
template <class T>
class shared_elements;

class init_df1b2vector {
 public:
  init_df1b2vector() = default;
  ~init_df1b2vector();
  init_df1b2vector(const init_df1b2vector&) = delete;
  init_df1b2vector& operator=(const init_df1b2vector&) = delete;

  // Elements lb..ub in the current pool (replacing any the vector held),
  // each with value 0; nothing is recorded.
  void allocate(int lb, int ub);
  // Gives up the elements' blocks; the vector is empty again (it keeps their
  // storage for its next allocation).
  void deallocate();

  int indexmin() const { return index_min; }
  int indexmax() const { return index_max; }
  init_df1b2variable& operator()(int i) const;
  init_df1b2variable& operator[](int i) const;

 private:
  int index_min = 1;
  int index_max = 0;
  // The elements, biased so that element i is ptr[i]; null when empty.
  init_df1b2variable* ptr = nullptr;
  shared_elements<init_df1b2variable>* elements_ = nullptr;
};
