// The messages of a parallel evaluation, master side and slave side. Every
// message from the master to a slave begins with a command header: the
// command and the state a slave needs to map a point onto its parameters as
// the master does (phase, analysis flags, number of active parameters). An
// evaluation then sends the point; the slave evaluates its part and sends it
// back. In an evaluation with derivatives the exchange is recorded at both
// ends so that the master's one reverse sweep reaches the slaves:
//
//   master                                  slave
//   send_x_to_slaves(x)      ------------>  receive_point: records the entry
//     records the entry that                  that sends its x-adjoints back
//     receives x-adjoints                   reset, userfunction
//   own part                                send_int_to_master, send_part_to_master:
//   get_int_from_slaves()    <------------    records the entry that receives
//   m = get_f_from_slaves()  <------------    the part's adjoint
//     records the entry that                slave_gradcalc(): the first entry
//     sends m's adjoints                      replayed waits for the adjoint,
//   sweep: m's adjoints      ------------>    the last sends the x-adjoints
//          x-adjoints        <------------
//
// Without derivatives (recording off, or a constant_slave_parts scope open)
// no ints are sent, nothing is recorded and no slave sweeps.
#pragma once

#include "containers/dvar_matrix.hpp"
#include "containers/dvar_vector.hpp"
#include "containers/imatrix.hpp"
#include "engine/independent_variables.hpp"
#include "variables/prevariable.hpp"

// The commands of the header's first element. A quasi-Newton block also
// sends its minimiser's return codes (-1..3), which announce or end its
// evaluations and which a slave takes and goes on waiting.
// The random-effects commands start the Laplace calculator's own exchange
// (randeff/laplace/split_calls.hpp).
enum slave_command_code : int {
  evaluate_with_derivatives = 100,
  evaluate_without_derivatives = 101,
  random_effects_set_up = 102,     // build the calculator for nvar fixed effects
  random_effects_evaluation = 103,  // the calculator at the point that follows
  random_effects_blocks = 104,     // the random-effects Hessian blocks at the last point
  stop_slaves = -100,
};

// A command header as a slave receives it.
struct master_command {
  int code = stop_slaves;
  int current_phase = 0;
  int sd_phase = 0;
  int mc_phase = 0;
  int mceval_phase = 0;
  int hybrid_bounded_flag = 0;
  int nvar = 0;
};

// ---- Master side ----

// Sends the command i to every slave (the header with the current state).
void send_int_to_slaves(int i);
// Starts an evaluation on every slave at x: the command, then the values of
// x. With derivatives it records the entry that, in the sweep, adds each
// slave's adjoints of x to x's.
void send_x_to_slaves(const dvar_vector& x);
// Whether the evaluation send_x_to_slaves started last records its exchange
// (the slaves then send ints before their parts, and sweep).
bool slaves_evaluate_with_derivatives();
// The ints each slave sends before its part in an evaluation with
// derivatives, one row per slave (a 1 x 1 zero without slaves).
imatrix get_int_from_slaves();
// The slaves' parts of the objective at the point sent last, one row per
// slave (a 1 x 1 zero constant without slaves). With derivatives the rows
// are variables whose recorded entries send their adjoints back to the
// slaves; without, constants.
dvar_matrix get_f_from_slaves();
// Non-zero when a message from a slave waits that was not asked for.
int check_pvm_message(int, int);

// The slaves wait for commands from the call on (the run has reached the
// point where slaves enter their loop).
void note_slaves_serving();
// Whether no evaluation is under way on the slaves: none was started, or the
// last one has brought back everything it sends.
bool slaves_idle();
// Sends the stop command, once, to slaves that are serving.
void stop_serving_slaves();
// Sends command code with the current state and nvar to every slave. With
// answers_expected the slaves are busy (slaves_idle() is false) until
// note_slaves_answered().
void send_command_to_slaves(int code, int nvar, bool answers_expected);
void note_slaves_answered();

// While one is open, evaluations on the master ask the slaves for their parts
// without derivatives even when recording is on: for recordings swept other
// than once from the objective (the derivatives of reported quantities).
class constant_slave_parts {
 public:
  constant_slave_parts();
  ~constant_slave_parts();
  constant_slave_parts(const constant_slave_parts&) = delete;
  constant_slave_parts& operator=(const constant_slave_parts&) = delete;

 private:
  int was_open;
};

// ---- Slave side ----

// The next command from the master; get_int_from_master gives its code.
master_command get_command_from_master();
int get_int_from_master();
// Takes the master's phase and analysis flags from c.
void take_master_state(const master_command& c);
// Whether this process has as many active parameters (nvar) as the master
// (c.nvar); when not, it could not map the master's points, and the run ends.
bool master_parameter_count_matches(const master_command& c, int nvar);
// The point of the evaluation c announced, into x (1..c.nvar). Then
// record_point_adjoints_to_master(xv) for xv made from x: its entry, replayed
// last in the slave's sweep, sends xv's adjoints to the master.
void receive_point(const master_command& c, independent_variables& x);
void record_point_adjoints_to_master(const dvar_vector& xv);
// The ints the master takes with get_int_from_slaves.
void send_int_to_master(int i);
// Sends the value of part; with derivatives also records the entry that, in
// slave_gradcalc, receives the part's adjoint from the master.
void send_part_to_master(const prevariable& part, bool with_derivatives);
