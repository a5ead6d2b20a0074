// A value with all its partial derivatives up to third order in two
// independent variables x and y, carried forward through arithmetic by the
// chain rule (forward mode, nothing recorded). The incomplete gamma and beta
// functions run their series and continued fractions in this type, so that
// their inverses can differentiate the solved identity implicitly to any
// order up to three.
#pragma once

class df3_two_variable {
 public:
  // All zero: a constant 0.
  df3_two_variable() = default;
  // A constant: every partial 0. Explicit, so that a double never picks a
  // df3_two_variable overload of exp or log by conversion.
  explicit df3_two_variable(double value) { d[0] = value; }

  double value() const { return d[0]; }
  // The partial in variable i (0 for x, 1 for y), of second order in i and j,
  // of third order in i, j and k. Partials are symmetric in their indices.
  double& first(int i) { return d[1 + i]; }
  double first(int i) const { return d[1 + i]; }
  double& second(int i, int j) { return d[3 + i + j]; }
  double second(int i, int j) const { return d[3 + i + j]; }
  double& third(int i, int j, int k) { return d[6 + i + j + k]; }
  double third(int i, int j, int k) const { return d[6 + i + j + k]; }
  // Component n in storage order: 0 the value, 1-2 the first partials, 3-5
  // the second, 6-9 the third.
  double component(int n) const { return d[n]; }

  df3_two_variable& operator+=(const df3_two_variable& v);
  df3_two_variable& operator-=(const df3_two_variable& v);
  df3_two_variable& operator*=(double c);
  df3_two_variable& operator*=(const df3_two_variable& v);

 private:
  // value; x, y; xx, xy, yy; xxx, xxy, xyy, yyy: a partial's place is fixed by
  // its order and by how many of its indices are y.
  double d[10] = {};
};

// The seed of an independent variable: the value, every partial 0; the caller
// then sets the one first partial that names the variable to 1.
class init_df3_two_variable : public df3_two_variable {
 public:
  explicit init_df3_two_variable(double v) : df3_two_variable(v) {}
};

inline double value(const df3_two_variable& u) { return u.value(); }

df3_two_variable operator-(const df3_two_variable& u);
df3_two_variable operator+(const df3_two_variable& u, const df3_two_variable& v);
df3_two_variable operator-(const df3_two_variable& u, const df3_two_variable& v);
df3_two_variable operator*(const df3_two_variable& u, const df3_two_variable& v);
df3_two_variable operator/(const df3_two_variable& u, const df3_two_variable& v);
df3_two_variable operator+(const df3_two_variable& u, double c);
df3_two_variable operator+(double c, const df3_two_variable& u);
df3_two_variable operator-(const df3_two_variable& u, double c);
df3_two_variable operator-(double c, const df3_two_variable& u);
df3_two_variable operator*(const df3_two_variable& u, double c);
df3_two_variable operator*(double c, const df3_two_variable& u);
df3_two_variable operator/(const df3_two_variable& u, double c);
df3_two_variable operator/(double c, const df3_two_variable& u);

df3_two_variable exp(const df3_two_variable& u);
df3_two_variable log(const df3_two_variable& u);
df3_two_variable sin(const df3_two_variable& u);
