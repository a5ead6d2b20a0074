// The shared generator's state and its steps. Each step is
// ix = (a ix + c) mod m in 32-bit signed arithmetic with the truncating
// remainder, so a negative state stays negative; only the seed's first
// difference can leave the 32-bit range, and it wraps as that word would.
#include "special/auto_rand.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

constexpr std::int32_t m1 = 714025, ia1 = 1366, ic1 = 150889;
constexpr std::int32_t m2 = 243000, ia2 = 4561, ic2 = 51349;
constexpr std::int32_t m3 = 134456, ia3 = 8121, ic3 = 28411;
constexpr double rm1 = 1.4005111865831029e-06;  // 1 / m1
constexpr double rm2 = 4.11522633744856e-06;    // 1 / m2
constexpr int table_size = 107;

// The generator's statics; iff = 0 is the reset state.
struct auto_rand_state {
  int iff = 0;
  std::int32_t ix1 = 0, ix2 = 0, ix3 = 0;
  float r[table_size + 1] = {};  // entries 1..107
};
auto_rand_state state;

// |a ix + c| stays below 2^31 for every state in (-m, m), so the product
// needs no wider word.
inline std::int32_t step(std::int32_t ix, std::int32_t a, std::int32_t c, std::int32_t m) {
  return (a * ix + c) % m;
}

// The difference c - seed as the 32-bit word of the seed would give it.
inline std::int32_t wrapped_difference(std::int32_t c, long seed) {
  const auto word = static_cast<std::uint32_t>(static_cast<unsigned long>(seed));
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(c) - word);
}

void seed(long& idum) {
  auto_rand_state& s = state;
  s.iff = 2;
  const std::int32_t e = wrapped_difference(ic1, idum) % m1;
  s.ix1 = step(e, ia1, ic1, m1);
  s.ix2 = s.ix1 % m2;
  s.ix1 = step(s.ix1, ia1, ic1, m1);
  s.ix3 = s.ix1 % m3;
  for (int j = 1; j <= table_size; ++j) {
    s.ix2 = step(s.ix2, ia2, ic2, m2);
    s.ix1 = step(s.ix1, ia1, ic1, m1);
    s.r[j] = static_cast<float>(s.ix1 * rm1);
  }
  idum = 6;
}

}  // namespace

double auto_rand(long& idum, int flag) {
  auto_rand_state& s = state;
  if (flag < 0) {
    s.iff = 0;
    return 0.5;
  }
  if (idum < 0 || s.iff == 0) seed(idum);
  s.ix3 = step(s.ix3, ia3, ic3, m3);
  s.ix1 = step(s.ix1, ia1, ic1, m1);
  s.ix2 = step(s.ix2, ia2, ic2, m2);
  int j = 1 + (table_size * s.ix3) / m3;
  if (j < 1 || j > table_size) {
    std::fputs(" Error in random number generator\n", stderr);
    j = j < 1 ? 1 : table_size;
  }
  const double result = s.r[j];
  // The sum is a single-precision one: the table keeps float resolution.
  const float sum = static_cast<float>(s.ix2 * rm2) + static_cast<float>(s.ix1);
  s.r[j] = static_cast<float>(static_cast<double>(sum) * rm1);
  return result;
}

void reinitialize_auto_rand() {
  long one = 1;
  auto_rand(one, -1);
}

double randn(long& seed) {
  long copy = seed;
  // The table can hold an exact 0 (a seed whose first generator passes its
  // state 0 while the table is filled); log 0 would make the number infinite,
  // so such a draw is passed over.
  double u1;
  do {
    u1 = auto_rand(copy, 1);
  } while (u1 == 0.0);
  const double u2 = auto_rand(copy, 1);
  return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.28318 * u2);
}
