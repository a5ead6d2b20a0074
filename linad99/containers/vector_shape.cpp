// The class pools of the vector shape records. The pointers start null
// (constant initialisation), and the pools are created before main unless a
// static object of another file asked for a record first.
#include "containers/vector_shape.hpp"

dfpool* vector_shapex::xpool = nullptr;
dfpool* vector_shape::xpool = nullptr;

namespace {
const bool pools_created = [] {
  if (!vector_shapex::xpool) vector_shapex::xpool = new dfpool(sizeof(vector_shapex));
  if (!vector_shape::xpool) vector_shape::xpool = new dfpool(sizeof(vector_shape));
  return true;
}();
}  // namespace
