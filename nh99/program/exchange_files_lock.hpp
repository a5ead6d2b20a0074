// The analyses after an estimation hand each other files of fixed names in
// the working directory ("quillet.hes", "quillet.cov", "quillet.dep",
// "quillet.tmp"), so two runs there at once could read each other's. A run
// holds an exclusive lock on the directory from its Hessian until its
// analyses are done; a second run waits for it, saying so.
#pragma once

// Takes the lock unless this run holds it already; waits while another run
// holds it. Where the file system has no such locks, a warning says the runs
// are not kept apart and the run goes on.
void hold_exchange_files_lock();
// Lets the next run have the directory.
void release_exchange_files_lock();
