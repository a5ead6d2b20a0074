// The three-pass harness: one pool and one main tape per run, the passes in
// the order the Laplace calculator runs them, and the parts read back.
#include "three_passes.hpp"

#include "df1b2/init_df1b2variable.hpp"
#include "tape/df1b2_gradlist.hpp"
#include "tape/replay_passes.hpp"

namespace {

std::vector<double> copy(const double* p, int n) { return std::vector<double>(p, p + n); }

void seed(double* part, const std::vector<std::vector<double>>& seeds, std::size_t i) {
  if (i >= seeds.size()) return;
  for (std::size_t k = 0; k < seeds[i].size(); ++k) part[k] = seeds[i][k];
}

void run_pass(int pass) {
  df1b2variable::passnumber = pass;
  df1b2_gradcalc1();
}

}  // namespace

df1b2_test_calculation::df1b2_test_calculation(int n, const df1b2_tape_sizes& sizes)
    : saved_sizes_(main_tape_sizes()) {
  df1b2variable::save_adpool_pointer();
  df1b2variable::pool = &pool;
  df1b2variable::nvar = n;
  df1b2variable::set_blocksize();
  set_main_tape_sizes(sizes);
  create_main_tape();
  df1b2_gradlist::set_yes_derivatives();
  df1b2variable::passnumber = 0;
}

df1b2_test_calculation::~df1b2_test_calculation() {
  delete_main_tape();
  set_main_tape_sizes(saved_sizes_);
  df1b2_gradlist::set_yes_derivatives();
  df1b2variable::passnumber = 0;
  df1b2variable::restore_adpool_pointer();
}

df1b2_parts parts_of(const df1b2variable& v) {
  const int n = df1b2variable::nvar;
  df1b2_parts p;
  p.u = *v.u;
  p.u_dot = copy(v.u_dot, n);
  p.u_bar = copy(v.u_bar, n);
  p.u_dot_bar = copy(v.u_dot_bar, n);
  p.u_tilde = *v.u_tilde;
  p.u_dot_tilde = copy(v.u_dot_tilde, n);
  p.u_bar_tilde = copy(v.u_bar_tilde, n);
  p.u_dot_bar_tilde = copy(v.u_dot_bar_tilde, n);
  return p;
}

three_pass_result run_three_passes(const std::vector<double>& x0, const df1b2_function& f,
                                   const three_pass_seeds& seeds, const df1b2_tape_sizes& sizes) {
  const int n = static_cast<int>(x0.size());
  df1b2_test_calculation calculation(n, sizes);
  three_pass_result r;
  {
    init_df1b2vector x;
    x.allocate(1, n);
    for (int i = 1; i <= n; ++i) x(i) = x0[static_cast<std::size_t>(i - 1)];
    const df1b2variable value = f(x);
    r.records = f1b2gradlist->ncount;

    set_dependent_variable(value);
    df1b2_gradlist::set_no_derivatives();
    run_pass(1);
    for (int i = 1; i <= n; ++i) {
      seed(x(i).u_bar_tilde, seeds.bar_tilde, static_cast<std::size_t>(i - 1));
      seed(x(i).u_dot_bar_tilde, seeds.dot_bar_tilde, static_cast<std::size_t>(i - 1));
    }
    run_pass(2);
    *value.u_tilde += seeds.tilde;
    for (std::size_t k = 0; k < seeds.dot_tilde.size(); ++k) value.u_dot_tilde[k] += seeds.dot_tilde[k];
    run_pass(3);

    const df1b2_gradlist& t = *f1b2gradlist;
    r.lists_spilled = t.list.written_flag + t.nlist.written_flag + t.list2.written_flag + t.nlist2.written_flag +
                      t.list3.written_flag + t.nlist3.written_flag;
    r.f = parts_of(value);
    for (int i = 1; i <= n; ++i) r.x.push_back(parts_of(x(i)));
    clear_tape(*f1b2gradlist);
  }
  return r;
}

df1b2_tape_sizes spilling_tape_sizes(unsigned int record_bytes) {
  // A byte list's data area is its size less 8 bytes; the saved blocks of 3
  // independents take 2 + 16 * 3 (bar parts) and 10 + 8 * 3 (tilde values)
  // bytes; the entry lists hold one entry in memory.
  const unsigned int guard = 8;
  return df1b2_tape_sizes{record_bytes + guard, 2 * sizeof(fixed_list_entry), 50 + guard, sizeof(int), 34 + guard,
                          sizeof(int)};
}
