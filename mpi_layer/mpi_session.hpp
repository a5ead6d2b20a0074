// Parallel evaluation over MPI, for a model program that asks for it: the
// program links tessarin_mpi and makes one mpi_session at the top of main,
// after installing its exit hook and before constructing its model. Started
// by `mpirun -np k`, rank 0 is the master and ranks 1..k-1 its slaves; the
// same program started alone is a master with no slaves.
//
//   int main(int argc, char** argv) {
//     ad_exit = ad_boundf;
//     mpi_session parallel(argc, argv);
//     ...
//     model_parameters mp(arrmblsize, argc, argv);
//     mp.computations(argc, argv);
//     return 0;
//   }
//
// The model reads its share of the objective from parallel_rank() and
// number_of_slaves() (parallel/message_transport.hpp). The session wraps the
// exit hook: a normal end (status 0, or any status while no evaluation is
// under way on the slaves) stops the slaves and finalises MPI before the
// program's own hook; a fatal end in the middle of an evaluation, or any
// fatal end of a slave, aborts every process with the status. The master
// waits at most -mpitimeout seconds (default 3600) for a slave's answer, then
// ends with a message and status 1.
#pragma once

class mpi_session {
 public:
  mpi_session(int& argc, char**& argv);
  // Stops the slaves (on the master), then finalises MPI.
  ~mpi_session();
  mpi_session(const mpi_session&) = delete;
  mpi_session& operator=(const mpi_session&) = delete;
};
