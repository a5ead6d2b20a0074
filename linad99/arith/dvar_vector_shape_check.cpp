// The bound test of operations on two vectors of which at least one is
// variable; the form for two constant vectors lives with the containers.
#include <string>

#include "arith/dvar_vector_arithmetic.hpp"
#include "engine/exit_hooks.hpp"

namespace {

template <class A, class B>
void check_same_bounds(const A& a, const B& b, const char* text) {
  if (a.indexmin() == b.indexmin() && a.indexmax() == b.indexmax()) return;
  ad_fatal(std::string(" Vector sizes do no match in") + (text ? text : "") + "\n", 1);
}

}  // namespace

void shape_check(const dvar_vector& a, const dvar_vector& b, const char* text) {
  check_same_bounds(a, b, text);
}
void shape_check(const dvector& a, const dvar_vector& b, const char* text) {
  check_same_bounds(a, b, text);
}
void shape_check(const dvar_vector& a, const dvector& b, const char* text) {
  check_same_bounds(a, b, text);
}
