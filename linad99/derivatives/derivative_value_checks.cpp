// In-sweep diagnostics: derivative-value checks, identifier prints and flag
// texts. The forward calls push their data on the derivative-information stack
// and an entry with only a reporting routine; the routines pop the data in
// reverse and print to standard output. The checks end the process with exit
// directly, not through the exit hook, so a debugging run stops where it is.
#include "derivatives/derivative_value_checks.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "engine/array_memory_block.hpp"
#include "engine/derivative_info_stack.hpp"
#include "engine/exit_hooks.hpp"
#include "engine/slot_pool.hpp"
#include "recording/record.hpp"

using namespace recording;

int ad_kill_flag = 0;

namespace {

constexpr double large_adjoint = 1e8;
constexpr int max_lines_per_scan = 11;

enum class number_format { stream_current, scientific };

// How the three checks differ in reporting what they find.
struct check_style {
  number_format array_format;
  number_format pool_format;
  // With ad_kill_flag set, a large pool slot alone ends the run after the report.
  bool pool_scan_marks_stop;
  // With ad_kill_flag set, the 11th pool line ends the run at once.
  bool pool_limit_ends_run;
};

constexpr check_style plain_style{number_format::stream_current, number_format::scientific, false,
                                  true};
constexpr check_style indexed_style{number_format::scientific, number_format::scientific, true,
                                    false};
constexpr check_style break_style{number_format::stream_current, number_format::stream_current,
                                  true, false};

// Scientific notation for this value only; the stream's own format is kept.
void print_value(double v, number_format format) {
  if (format == number_format::scientific) {
    const std::ios_base::fmtflags saved = std::cout.flags();
    std::cout << std::scientific << v;
    std::cout.flags(saved);
  } else {
    std::cout << v;
  }
}

[[noreturn]] void end_run() {
  std::cout.flush();
  std::exit(1);
}

// Lists the adjoints above 1e8 in magnitude among the used cells of the array
// memory block, and those above 1e8 (signed) in the slot pool, at most 11 lines
// each; then ends the run when ad_kill_flag asks for it.
void report_large_adjoints(const check_style& style) {
  bool stop = false;

  const double* cells = gradient_structure::ARRAY_MEMBLOCK_BASE;
  const unsigned long ncells = gradient_structure::ARR_LIST1->max_last_offset / sizeof(double);
  int lines = 0;
  for (unsigned long k = 0; k < ncells && lines < max_lines_per_scan; ++k) {
    const double v = cells[k];
    if (std::fabs(v) > large_adjoint) {
      if (ad_kill_flag) stop = true;
      std::cout << k << " ";
      print_value(v, style.array_format);
      std::cout << '\n';
      ++lines;
    }
  }

  const dlist* pool = gradient_structure::GRAD_LIST;
  lines = 0;
  for (unsigned int k = 0; k < pool->nlinks && lines < max_lines_per_scan; ++k) {
    const double v = pool->dlink_addresses[k]->di.x;
    if (v > large_adjoint) {
      if (style.pool_scan_marks_stop && ad_kill_flag) stop = true;
      std::cout << "dlist " << k << " ";
      print_value(v, style.pool_format);
      std::cout << '\n';
      if (++lines == max_lines_per_scan && style.pool_limit_ends_run && ad_kill_flag) end_run();
    }
  }

  if (stop) end_run();
  std::cout.flush();
}

#ifdef MORVIL_SAFE_BUILD
// A flag text as recorded: refused (with a warning) when too long to report.
bool acceptable_flag(const std::string& text) {
  if (static_cast<int>(text.size()) <= max_gradstack_flag_length) return true;
  std::cerr << "set_gradstack_flag: a flag text must be shorter than "
            << max_gradstack_flag_length + 1 << " characters; \"" << text.substr(0, 20)
            << "...\" was not recorded\n";
  return false;
}
#endif

// The caller's label: its characters are saved (safe build only) and five
// come back, whatever its length.
struct label_item {
  using restored = adstring;
  static void push(const char* s) { save_identifier_string(s); }
  static restored pop() { return get_string_marker(); }
};

// A flag text: its characters, then its length. The length comes off the
// stack first, so it is tested before the text is read; a bad one means the
// stack is out of step.
struct flag_text_item {
  using restored = std::string;
  static void push(const std::string& text) {
    gradient_structure::fp->fwrite(text.data(), text.size());
    save_int_value(static_cast<int>(text.size()));
  }
  static restored pop() {
    const int n = restore_int_value();
    if (n < 0 || n > max_gradstack_flag_length) {
      ad_fatal("Error reading the length of a gradient stack flag: " + std::to_string(n) + "\n", 1);
      return std::string();
    }
    std::string text(static_cast<std::size_t>(n), '\0');
    gradient_structure::fp->fread(&text[0], text.size());
    return text;
  }
};

constexpr label_item label{};
constexpr flag_text_item flag_text{};

constexpr record check_record{label};
constexpr record indexed_check_record{label, integer};
constexpr record break_check_record{label, integer, integer};
constexpr record flag_record{flag_text, "stack"};
constexpr record indexed_flag_record{integer, integer, flag_text, "stack"};

}  // namespace

// ---- Forward calls ------------------------------------------------------

void check_derivative_values(const char* s) {
  check_record.save(s);
  record_entry(df_check_derivative_values);
}

void check_derivative_values(const char* s, int i) {
  indexed_check_record.save(s, i);
  record_entry(df_check_derivative_values_indexed);
}

void check_derivative_values_break(const char* s, int i, int j) {
  break_check_record.save(s, i, j);
  record_entry(df_check_derivative_values_indexed_break);
}

void insert_identifier_string(const char* s) {
  check_record.save(s);
  record_entry(df_print_identifier_string);
}

void set_gradstack_flag(const char* s) {
#ifdef MORVIL_SAFE_BUILD
  const std::string text(s);
  if (!acceptable_flag(text)) return;
  flag_record.save(text);
  record_entry(report_gradstack_flag);
#else
  (void)s;
#endif
}

void set_gradstack_flag(const char* s, int i, int j) {
#ifdef MORVIL_SAFE_BUILD
  const std::string text = std::string(s) + " " + std::to_string(i) + " " + std::to_string(j);
  if (!acceptable_flag(text)) return;
  indexed_flag_record.save(i, j, text);
  record_entry(report_gradstack_flag2);
#else
  (void)s;
  (void)i;
  (void)j;
#endif
}

// ---- Reporting routines -------------------------------------------------

void df_check_derivative_values() {
  const auto [marker] = check_record.restore();
  std::cout << marker << '\n';
  report_large_adjoints(plain_style);
}

void df_check_derivative_values_indexed() {
  const auto [marker, i] = indexed_check_record.restore();
  std::cout << marker << " index = " << i << '\n';
  report_large_adjoints(indexed_style);
}

void df_check_derivative_values_indexed_break() {
  const auto [marker, i, j] = break_check_record.restore();
  if (j >= i) std::cout << "break condition" << '\n';
  std::cout << marker << " index = " << i << '\n';
  report_large_adjoints(break_style);
}

void df_print_identifier_string() {
  const auto [marker] = check_record.restore();
  std::cout << "GS = " << marker << '\n';
  std::cout.flush();
}

void report_gradstack_flag() {
  const auto [text] = flag_record.restore();
  std::cout << "in report_gradstack_flag  " << text << '\n';
  std::cout.flush();
}

void report_gradstack_flag2() {
  const auto [i, j, text] = indexed_flag_record.restore();
  (void)i;
  (void)j;
  std::cout << "in report_gradstack_flag  " << text << '\n';
  std::cout.flush();
}
