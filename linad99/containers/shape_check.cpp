// Bound check of two constant vectors, reported through the exit hook.
#include "containers/shape_check.hpp"

#include <string>

#include "containers/dvector.hpp"
#include "engine/exit_hooks.hpp"

void shape_check(const dvector& a, const dvector& b, char* text) {
  if (a.indexmin() == b.indexmin() && a.indexmax() == b.indexmax()) return;
  ad_fatal(std::string(" Vector sizes do no match in") + (text ? text : "") + "\n", 1);
}
