// Variable vectors without elements: every way of making one gives the fixed
// range 1..0 with no cells, no block descriptor and no sharing record, so the
// forms that loop over the bounds or release the cells do nothing.
#include <fvar.hpp>

#include <functional>

#include "fatal_expect.hpp"

TEST(EmptyDvarVector, IsOneToZeroWithNoStorage) {
  gradient_structure engine;
  dvar_vector in_use(3, 6);  // so the arena's end is not its start
  struct Case {
    const char* made_by;
    std::function<dvar_vector()> make;
  };
  const Case cases[] = {
      {"default constructor", [] { return dvar_vector(); }},
      {"bounds in reverse order", [] { return dvar_vector(5, 4); }},
      {"allocate with bounds in reverse order",
       [] {
         dvar_vector v;
         v.allocate(-2, -3);
         return v;
       }},
      {"empty constant vector", [] { return dvar_vector(dvector()); }},
  };
  const unsigned long arena_used = gradient_structure::ARR_LIST1->get_last_offset();
  for (const Case& c : cases) {
    {
      dvar_vector v = c.make();
      EXPECT_EQ(v.indexmin(), 1) << c.made_by;
      EXPECT_EQ(v.indexmax(), 0) << c.made_by;
      EXPECT_EQ(v.size(), 0) << c.made_by;
      EXPECT_EQ(v.get_va(), nullptr) << c.made_by;
      EXPECT_EQ(v.link_ptr, nullptr) << c.made_by;
      EXPECT_TRUE(!v) << c.made_by;
      // The forms that loop over the bounds touch no cell.
      v = 2.5;
      v.initialize();
      v.initialize(dvector());
      dvar_vector copy(v);
      EXPECT_EQ(copy.get_va(), nullptr) << c.made_by;
      EXPECT_EQ(copy.indexmax(), 0) << c.made_by;
    }
    // No cell of the arena was taken.
    EXPECT_EQ(gradient_structure::ARR_LIST1->get_last_offset(), arena_used) << c.made_by;
  }
}
