// Fuzz target of the initial-value files: the first input byte chooses the
// shapes of a vector and a matrix of variables, the rest is the file, read
// as a text initial-value file and then as a binary one, each time by the
// readers through which the parameter objects take their start values (a
// number, the vector, the matrix). A file that is short or malformed ends
// through the exit hook with the files' message.
#include <quillet.hpp>

#include "fuzz_support.hpp"
#include "parameters/initial_value_files.hpp"

namespace {

struct shapes {
  int vector_length;
  int rows;
  int columns;
};

void read_start_values(const shapes& s) {
  fuzz_support::run_expecting({"error reading parameters from ", " Error in dvar_matrix read"}, [&] {
    dvariable x;
    read_initial_values(x);
    dvar_vector v(1, s.vector_length);
    read_initial_values(v);
    dvar_matrix m(1, s.rows, 0, s.columns - 1);
    read_initial_values(m);
  });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::install_hooks();
  // One engine for the process: the variables of every input live in it.
  static gradient_structure engine;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static fuzz_support::memory_file file;
  const shapes s{data[0] & 7, (data[0] >> 3) & 3, (data[0] >> 5) & 7};
  const char* name = file.write(data + 1, size - 1);

  ad_comm::global_parfile = new cifstream(name, static_cast<int>(std::ios::in), '#');
  read_start_values(s);
  delete ad_comm::global_parfile;
  ad_comm::global_parfile = nullptr;

  ad_comm::global_bparfile = new uistream(name);
  read_start_values(s);
  delete ad_comm::global_bparfile;
  ad_comm::global_bparfile = nullptr;
  return 0;
}
