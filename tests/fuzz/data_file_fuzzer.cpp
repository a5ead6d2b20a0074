// Fuzz target of the data-file reader: the input is a data file, read first
// through the comment-skipping stream by every kind of reader (a count, then
// vectors, matrices and a 3-dimensional array sized by it, numbers of each
// type, words, a line, the signature and the rest of the file), then as a
// model reads its data, through data objects whose sizes come from the file.
// The plain containers' sizes are capped, since nothing but the cap keeps an
// input from asking them for memory the fuzzer would report; the data
// objects take any count the file gives, and their check of the count against
// what the rest of the file can hold is what keeps them small. The data
// objects' own errors end through the exit hook.
#include <quillet.hpp>

#include <algorithm>
#include <vector>

#include "fuzz_support.hpp"

namespace {

const int largest_count = 64;

// A count from the file, kept small for the plain containers.
int capped(int n) { return std::clamp(n, 0, largest_count); }

void read_with_every_reader(const char* name) {
  cifstream in(name, static_cast<int>(std::ios::in), '#');
  int count = 0;
  in >> count;
  const int n = capped(count);
  dvector v(1, n);
  ivector iv(0, n - 1);
  lvector lv(1, n % 5);
  dmatrix m(1, n % 7, 0, n % 4);
  imatrix im(1, 2, 1, n % 6);
  d3_array a(1, 2, 1, n % 3, 1, 2);
  in >> v >> iv >> lv >> m >> im >> a;
  in.clear();
  double d = 0;
  float f = 0;
  long l = 0;
  long long ll = 0;
  adstring word;
  std::vector<char> cell(cifstream::field_length + 1);
  char line[81];
  in >> d >> f >> l >> ll >> word >> cell.data();
  in.getline(line, 80, '\n');
  in.signature();
  in.comment();
  line_adstring rest;
  in >> rest;
}

void read_as_a_model(const char* name) {
  cifstream in(name, static_cast<int>(std::ios::in), '#');
  ad_comm::global_datafile = &in;
  fuzz_support::run_expecting({"Error reading data object ", " Error trying to read in model data "}, [] {
    data_int nobs;
    nobs.allocate("nobs");
    data_number scale;
    scale.allocate("scale");
    data_matrix data;
    data.allocate(1, nobs, 1, 2, "data");
    data_ivector groups;
    groups.allocate(1, nobs % 5, "groups");
    data_int rows;
    rows.allocate("rows");
    ivector row_lengths(1, 2);
    row_lengths(1) = rows;
    row_lengths(2) = rows % 3;
    data_3array layers;
    layers.allocate(1, 2, 1, row_lengths, 1, 2, "layers");
    init_adstring label;
    label.allocate("label");
    init_line_adstring note;
    note.allocate("note");
  });
  ad_comm::global_datafile = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::install_hooks();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz_support::memory_file file;
  const char* name = file.write(data, size);
  read_with_every_reader(name);
  read_as_a_model(name);
  return 0;
}
