// Both ends of the exchange of a parallel evaluation (see the header): the
// command headers, the point and the parts, and the four recorded entries
// that carry adjoints between the master's sweep and the slaves'.
#include "parallel/parallel_messages.hpp"

#include <string>
#include <vector>

#include "engine/exit_hooks.hpp"
#include "engine/gradient_structure.hpp"
#include "parallel/message_transport.hpp"
#include "parameters/initial_params.hpp"
#include "recording/record.hpp"

using namespace recording;

namespace {

constexpr int header_size = 7;
// Whether the evaluation last started on the slaves records its exchange.
bool evaluation_swept = false;
// An evaluation started on the slaves has not brought everything back yet.
bool evaluation_open = false;
bool serving = false;
int constant_parts_open = 0;

message_transport& transport() {
  message_transport* t = installed_message_transport();
  if (t == nullptr) ad_fatal("PVM not included with this distribution\n", 1);
  return *t;
}

int slaves() { return number_of_slaves(); }

void send_header(int code, int nvar) {
  const int header[header_size] = {code,
                                   initial_params::current_phase,
                                   initial_params::sd_phase,
                                   initial_params::mc_phase,
                                   initial_params::mceval_phase,
                                   gradient_structure::Hybrid_bounded_flag,
                                   nvar};
  for (int s = 1; s <= slaves(); ++s) transport().send(s, message_tag::command, header, header_size);
}

bool recording_exchange() {
  return !gradient_structure::no_derivatives && constant_parts_open == 0 && slaves() > 0;
}

// x' += sum over slaves of the slave's adjoints of x
constexpr record point_adjoints_record{"px", vector_position, "py"};

void receive_point_adjoints() {
  const auto [xpos] = point_adjoints_record.restore();
  const int n = xpos.max - xpos.min + 1;
  std::vector<double> adjoints(static_cast<std::size_t>(n));
  for (int s = 1; s <= slaves(); ++s) {
    transport().receive(s, message_tag::point_adjoint, adjoints.data(), n);
    for (int i = 0; i < n; ++i) xpos.va[xpos.min + i].x += adjoints[static_cast<std::size_t>(i)];
  }
  evaluation_open = false;
}

// m_s = part of slave s; its adjoint goes to slave s. A part that came
// without derivatives (or the zero of a master without slaves) is a constant:
// its adjoint is dropped. Either way the cell is cleared, since it may be
// one that an earlier variable of the recording still uses.
constexpr record part_adjoint_record{"fa", integer, vector_position, "fb"};

void send_part_adjoint() {
  const auto [s, row] = part_adjoint_record.restore();
  const double adjoint = row.va[row.min].x;
  transport().send(s, message_tag::part_adjoint, &adjoint, 1);
  row.va[row.min].x = 0.0;
}

void drop_part_adjoint() {
  const auto [s, row] = part_adjoint_record.restore();
  row.va[row.min].x = 0.0;
}

// Slave: the adjoints of the point go to the master, in the order of x.
constexpr record point_to_master_record{"sx", vector_position, "sy"};

void send_point_adjoints() {
  const auto [xpos] = point_to_master_record.restore();
  const int n = xpos.max - xpos.min + 1;
  std::vector<double> adjoints(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) adjoints[static_cast<std::size_t>(i)] = xpos.va[xpos.min + i].x;
  transport().send(0, message_tag::point_adjoint, adjoints.data(), n);
}

// Slave: part' += the adjoint the master sends
constexpr record part_from_master_record{"sf", scalar_position, "sg"};

void receive_part_adjoint() {
  const auto [part] = part_from_master_record.restore();
  double adjoint = 0.0;
  transport().receive(0, message_tag::part_adjoint, &adjoint, 1);
  part.xval() += adjoint;
}

}  // namespace

void send_int_to_slaves(int i) { send_header(i, 0); }

void send_command_to_slaves(int code, int nvar, bool answers_expected) {
  send_header(code, nvar);
  evaluation_open = answers_expected && slaves() > 0;
}

void note_slaves_answered() { evaluation_open = false; }

void send_x_to_slaves(const dvar_vector& x) {
  evaluation_swept = recording_exchange();
  evaluation_open = slaves() > 0;
  const int n = x.indexmax() - x.indexmin() + 1;
  send_header(evaluation_swept ? evaluate_with_derivatives : evaluate_without_derivatives, n);
  std::vector<double> values(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) values[static_cast<std::size_t>(i)] = x.va[x.indexmin() + i].x;
  for (int s = 1; s <= slaves(); ++s) transport().send(s, message_tag::point, values.data(), n);
  if (evaluation_swept) {
    point_adjoints_record.save(x);
    record_entry(receive_point_adjoints);
  }
}

bool slaves_evaluate_with_derivatives() { return evaluation_swept; }

imatrix get_int_from_slaves() {
  if (slaves() == 0) {
    imatrix none(1, 1, 1, 1);
    none(1, 1) = 0;
    return none;
  }
  imatrix m(1, slaves(), 1, 1);
  for (int s = 1; s <= slaves(); ++s) transport().receive(s, message_tag::ready, &m(s, 1), 1);
  return m;
}

dvar_matrix get_f_from_slaves() {
  if (slaves() == 0) {
    dvar_matrix none(1, 1, 1, 1);
    none.elem_value(1, 1) = 0.0;
    part_adjoint_record.save(0, none(1));
    record_entry(drop_part_adjoint);
    return none;
  }
  dvar_matrix m(1, slaves(), 1, 1);
  for (int s = 1; s <= slaves(); ++s) {
    double part = 0.0;
    transport().receive(s, message_tag::part, &part, 1);
    m.elem_value(s, 1) = part;
    part_adjoint_record.save(s, m(s));
    record_entry(evaluation_swept ? send_part_adjoint : drop_part_adjoint);
  }
  if (!evaluation_swept) evaluation_open = false;
  return m;
}

int check_pvm_message(int, int) { return slaves() > 0 ? transport().pending_message() : 0; }

void note_slaves_serving() { serving = true; }

bool slaves_idle() { return !evaluation_open; }

void stop_serving_slaves() {
  if (!serving) return;
  serving = false;
  send_int_to_slaves(stop_slaves);
}

constant_slave_parts::constant_slave_parts() : was_open(constant_parts_open) { ++constant_parts_open; }

constant_slave_parts::~constant_slave_parts() { constant_parts_open = was_open; }

master_command get_command_from_master() {
  int header[header_size] = {};
  transport().receive(0, message_tag::command, header, header_size);
  master_command c;
  c.code = header[0];
  c.current_phase = header[1];
  c.sd_phase = header[2];
  c.mc_phase = header[3];
  c.mceval_phase = header[4];
  c.hybrid_bounded_flag = header[5];
  c.nvar = header[6];
  return c;
}

int get_int_from_master() { return get_command_from_master().code; }

void take_master_state(const master_command& c) {
  initial_params::current_phase = c.current_phase;
  initial_params::sd_phase = c.sd_phase;
  initial_params::mc_phase = c.mc_phase;
  initial_params::mceval_phase = c.mceval_phase;
  gradient_structure::Hybrid_bounded_flag = c.hybrid_bounded_flag;
}

bool master_parameter_count_matches(const master_command& c, int nvar) {
  if (nvar == c.nvar) return true;
  ad_fatal("Error -- a slave has " + std::to_string(nvar) +
               " active parameters where the master has " + std::to_string(c.nvar) + "\n",
           1);
  return false;
}

void receive_point(const master_command& c, independent_variables& x) {
  std::vector<double> values(static_cast<std::size_t>(c.nvar));
  transport().receive(0, message_tag::point, values.data(), c.nvar);
  for (int i = 0; i < c.nvar; ++i) x(x.indexmin() + i) = values[static_cast<std::size_t>(i)];
}

void record_point_adjoints_to_master(const dvar_vector& xv) {
  point_to_master_record.save(xv);
  record_entry(send_point_adjoints);
}

void send_int_to_master(int i) { transport().send(0, message_tag::ready, &i, 1); }

void send_part_to_master(const prevariable& part, bool with_derivatives) {
  const double v = value(part);
  transport().send(0, message_tag::part, &v, 1);
  if (with_derivatives) {
    part_from_master_record.save(part);
    record_entry(receive_part_adjoint);
  }
}
