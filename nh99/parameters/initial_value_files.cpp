// Reading the start values of parameter objects. A failed read is fatal: the
// stream readers only record the failure in the stream state, and estimating
// from values that were never read would report nonsense as a result. The end
// of the file alone is no error, so the last value may end the file.
#include "parameters/initial_value_files.hpp"

#include <string>

#include "engine/exit_hooks.hpp"
#include "io/binary_array_io.hpp"
#include "io/binary_streams.hpp"
#include "io/cifstream.hpp"
#include "io/cifstream_arrays.hpp"
#include "program/ad_comm.hpp"

namespace {

void check_binary_read(const uistream& in) {
  if (in.fail()) ad_fatal("error reading parameters from binary file \n", 1);
}

void check_text_read(const cifstream& in) {
  if (!in.fail()) return;
  ad_fatal("error reading parameters from file " + std::string(static_cast<const char*>(in.get_file_name())) +
               "\n",
           1);
}

// One number straight into the variable's value: the binary stream's own
// reader of a variable would record an assignment.
void read_from(uistream& in, const prevariable& x) {
  double d = 0.0;
  in >> d;
  if (!in.fail()) value(x) = d;
}
void read_from(cifstream& in, const prevariable& x) { in >> x; }

template <class T>
void read_from(uistream& in, const T& x) {
  in >> x;
}
template <class T>
void read_from(cifstream& in, const T& x) {
  in >> x;
}

template <class T>
bool read_from_initial_value_files(const T& x) {
  if (uistream* in = ad_comm::global_bparfile) {
    read_from(*in, x);
    check_binary_read(*in);
    return true;
  }
  if (cifstream* in = ad_comm::global_parfile) {
    read_from(*in, x);
    check_text_read(*in);
    return true;
  }
  return false;
}

}  // namespace

bool read_initial_values(const prevariable& x) { return read_from_initial_value_files(x); }
bool read_initial_values(const dvar_vector& x) { return read_from_initial_value_files(x); }
bool read_initial_values(const dvar_matrix& x) { return read_from_initial_value_files(x); }
