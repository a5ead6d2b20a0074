// Requested sub-ranges of constant vectors. sub(lb, ub) and operator()(lb, ub)
// name a range of a parent vector through one of these; converting it to a
// vector makes a view that shares the parent's block without renumbering it.
#pragma once

class dvector;
class ivector;

class predvector {
 public:
  predvector(dvector* parent, int lower, int upper) : p(parent), lb(lower), ub(upper) {}

 private:
  friend class dvector;
  dvector* p;
  int lb;
  int ub;
};

class preivector {
 public:
  preivector(ivector* parent, int lower, int upper) : p(parent), lb(lower), ub(upper) {}

 private:
  friend class ivector;
  ivector* p;
  int lb;
  int ub;
};
