// The tape pointers, the tape sizes and the main tape.
#include "tape/main_tape.hpp"

#include "tape/df1b2_gradlist.hpp"

df1b2_gradlist* f1b2gradlist = nullptr;
df1b2_gradlist* globalf1b2gradlist = nullptr;
df1b2_gradlist* localf1b2gradlist = nullptr;

namespace {

// The main tape records a whole evaluation of the objective, so its buffers
// are several times the local tape's.
constexpr df1b2_tape_sizes main_defaults{2000000, 100000, 4000000, 200000, 1000000, 50000};
constexpr df1b2_tape_sizes local_defaults{400000, 20000, 800000, 40000, 200000, 10000};

df1b2_tape_sizes main_sizes = main_defaults;
df1b2_tape_sizes local_sizes = local_defaults;
df1b2_gradlist* main_tape = nullptr;

}  // namespace

void set_main_tape_sizes(const df1b2_tape_sizes& sizes) { main_sizes = sizes; }
void set_local_tape_sizes(const df1b2_tape_sizes& sizes) { local_sizes = sizes; }
const df1b2_tape_sizes& main_tape_sizes() { return main_sizes; }
const df1b2_tape_sizes& local_tape_sizes() { return local_sizes; }
df1b2_tape_sizes default_main_tape_sizes() { return main_defaults; }
df1b2_tape_sizes default_local_tape_sizes() { return local_defaults; }

df1b2_gradlist* create_main_tape() {
  delete_main_tape();
  const df1b2_tape_sizes& s = main_sizes;
  main_tape = new df1b2_gradlist(s.list, s.nlist, s.list2, s.nlist2, s.list3, s.nlist3, "f1b2list1");
  f1b2gradlist = main_tape;
  return main_tape;
}

void delete_main_tape() {
  if (main_tape == nullptr) return;
  if (f1b2gradlist == main_tape) f1b2gradlist = nullptr;
  if (globalf1b2gradlist == main_tape) globalf1b2gradlist = nullptr;
  delete main_tape;
  main_tape = nullptr;
}
