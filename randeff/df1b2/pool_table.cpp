// The pool table, the pool stack and the block size of the current pool.
#include "df1b2/pool_table.hpp"

#include <string>

#include "df1b2/df1b2variable.hpp"
#include "engine/exit_hooks.hpp"
#include "engine/unit_pool.hpp"

adpool* df1b2variable::adpool_vector[adpool_vectorsize] = {};
int df1b2variable::nvar_vector[adpool_vectorsize] = {};
int df1b2variable::adpool_counter = 0;
adpool* df1b2variable::adpool_stack[adpool_stack_size] = {};
int df1b2variable::adpool_nvar_stack[adpool_stack_size] = {};
int df1b2variable::adpool_stack_pointer = 0;

void df1b2variable::set_blocksize() {
  // A pool cuts its units from chunks of fixed size: a longer block would not fit.
  const long long bytes = (5 + 6LL * nvar) * static_cast<long long>(sizeof(double));
  if (nvar < 0 || bytes > static_cast<long long>(adpool::chunk_bytes - sizeof(char*))) {
    ad_fatal("df1b2variable::set_blocksize: no pool holds blocks for nvar " + std::to_string(nvar) + "\n", 1);
    return;
  }
  blocksize = df1b2_block_length(nvar);
  if (pool == nullptr) return;
  pool->set_size(static_cast<unsigned int>(bytes));
  // A pool keeps the unit size it was first given (set_size has said so):
  // stamping its units with this nvar would hand out blocks too short or too
  // long for their parts.
  if (pool->size != static_cast<unsigned int>(bytes)) {
    ad_fatal("df1b2variable::set_blocksize: the current pool serves nvar " + std::to_string(pool->nvar) +
                 ", not " + std::to_string(nvar) + "\n",
             1);
    return;
  }
  pool->nvar = nvar;
}

void df1b2variable::save_adpool_pointer() {
  if (adpool_stack_pointer >= adpool_stack_size) {
    ad_fatal("need to increase adpool_stack_size\n", 1);
    return;
  }
  adpool_stack[adpool_stack_pointer] = pool;
  adpool_nvar_stack[adpool_stack_pointer] = nvar;
  ++adpool_stack_pointer;
}

void df1b2variable::restore_adpool_pointer() {
  if (adpool_stack_pointer <= 0) {
    ad_fatal("restore_adpool_pointer: the pool stack is empty\n", 1);
    return;
  }
  --adpool_stack_pointer;
  pool = adpool_stack[adpool_stack_pointer];
  nvar = adpool_nvar_stack[adpool_stack_pointer];
  blocksize = df1b2_block_length(nvar);
}

void df1b2variable::increment_adpool_counter() {
  ++adpool_counter;
  if (adpool_counter > 48) ad_fatal("need to increase adpool_counter\n", 1);
}

void register_adpool(adpool* p) {
  if (p->adpool_vector_flag) return;
  // increment_adpool_counter stops the run before the count passes 48, so
  // the entry written here is always inside the table.
  df1b2variable::adpool_vector[df1b2variable::adpool_counter] = p;
  df1b2variable::nvar_vector[df1b2variable::adpool_counter] = p->nvar;
  p->adpool_vector_flag = 1;
  df1b2variable::increment_adpool_counter();
}

adpool* find_registered_adpool(int n) {
  // An entry whose pool has been deleted is null and serves no nvar, 0 included.
  for (int k = 0; k < df1b2variable::adpool_counter; ++k) {
    if (df1b2variable::nvar_vector[k] == n && df1b2variable::adpool_vector[k] != nullptr) {
      return df1b2variable::adpool_vector[k];
    }
  }
  return nullptr;
}

void select_adpool(int n) {
  adpool* current = df1b2variable::pool;
  // A pool that has handed out nothing yet takes any nvar.
  if (current == nullptr || (current->size != 0 && current->nvar != n)) {
    adpool* found = find_registered_adpool(n);
    if (current != nullptr) register_adpool(current);
    if (found == nullptr) {
      found = new adpool();
      df1b2variable::pool = found;
      df1b2variable::nvar = n;
      df1b2variable::set_blocksize();
      register_adpool(found);
    }
    df1b2variable::pool = found;
  }
  df1b2variable::nvar = n;
  df1b2variable::set_blocksize();
}
