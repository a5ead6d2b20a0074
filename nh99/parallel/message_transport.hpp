// The transport under the parallel evaluation: a program started as k
// processes has rank 0 as its master and ranks 1..k-1 as its slaves, and the
// master blocks, the slave loop and the recorded exchange of parts and
// adjoints (parallel_messages.hpp) move fixed-size arrays of ints and doubles
// between the master and each slave through it. The framework itself holds
// no transport: a program that wants parallel evaluation installs one before
// it constructs its model (the MPI library's mpi_session does), and without
// one every process is a master with no slaves.
//
// What a model reads to know its own share of the objective:
//
//   const int k = number_of_slaves() + 1;        // processes in the run
//   for (int i = 1 + parallel_rank(); i <= n; i += k) f += term(i);
//
// The master adds the slaves' parts to its own, so every process computes
// only its own rows; the parameters, and the quantities the model reports,
// are the same on every process. A random-effects model reads neither: its
// Laplace calculator splits the separable calls itself.
#pragma once

// Message kinds; each direction of one kind has its own tag, so a message is
// never taken for another.
enum class message_tag : int {
  command = 1,     // master to slave: a command header (ints)
  point = 2,       // master to slave: the point of an evaluation (doubles)
  ready = 3,       // slave to master: the ints of an evaluation with derivatives
  part = 4,        // slave to master: the slave's part of the objective
  part_adjoint = 5,   // master to slave: the adjoint of that part
  point_adjoint = 6,  // slave to master: the slave's adjoints of the point
  partial_sums = 7,   // slave to master: its share of a combined quantity
  combined = 8,       // master to slave: the combined quantity
  hessian_blocks = 9,  // slave to master: the random-effects blocks of its calls
};

class message_transport {
 public:
  virtual ~message_transport() = default;
  virtual int rank() const = 0;
  virtual int processes() const = 0;
  // Sends n values to process to; returns when the buffer may be reused.
  virtual void send(int to, message_tag tag, const int* data, int n) = 0;
  virtual void send(int to, message_tag tag, const double* data, int n) = 0;
  // Receives the next message of the kind from process from into data (n
  // values). The master waits a bounded time: a slave that does not answer
  // ends the run with a message and a non-zero status.
  virtual void receive(int from, message_tag tag, int* data, int n) = 0;
  virtual void receive(int from, message_tag tag, double* data, int n) = 0;
  // Non-zero (the message's tag) when a message from a slave waits that no
  // receive has asked for yet; 0 otherwise.
  virtual int pending_message() = 0;
};

// Installs the transport the framework uses (null: none); the caller keeps it.
void install_message_transport(message_transport* transport);
// The installed transport, null when there is none.
message_transport* installed_message_transport();

// This process's rank: 0 on the master and in a program without a transport.
int parallel_rank();
// The number of slaves: 0 in a program without a transport.
int number_of_slaves();

// What ad_comm::pvm_manager holds: no transport, the master, or a slave.
enum parallel_mode : int { no_parallel_manager = 0, parallel_master = 1, parallel_slave = 2 };
parallel_mode current_parallel_mode();
