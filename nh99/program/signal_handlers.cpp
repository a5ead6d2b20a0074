// Signal handling of the model program. A handler may only make
// async-signal-safe calls, so it removes the temporary files by the names
// recorded when they were made, writes its line with write(2) and ends the
// process with _exit or the signal's default action; nothing is flushed and
// no exit routine runs, since the signal may have interrupted either.
#include "program/signal_handlers.hpp"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstring>

#include "engine/temp_file_registry.hpp"
#include "program/ad_comm.hpp"

// The address sanitizer's runtime, before each call that does not return,
// reads the thread's stack bounds, which allocates: in a handler that
// interrupted an allocation that deadlocks. The handler's own steps touch no
// memory worth checking, so they are left uninstrumented.
#define NOT_ADDRESS_SANITIZED __attribute__((no_sanitize_address))

namespace {

// The interrupt handler last installed through this file (lock-free, so a
// handler may change it).
std::atomic<void (*)(int)> interrupt_handler{nullptr};
static_assert(std::atomic<void (*)(int)>::is_always_lock_free, "a handler may change the interrupt handler");

struct handled_signal {
  int number;
  const char* name;
  bool ends_with_status_one;
};

// Status 1 for the signals the program has always answered that way; the
// others keep their default ending (death by the signal, a core file where
// the system makes one), so that nothing mistakes the run for a success.
constexpr handled_signal handled_signals[] = {
    {SIGFPE, "SIGFPE", true},     {SIGSEGV, "SIGSEGV", true},  {SIGILL, "SIGILL", true},
    {SIGINT, "SIGINT", true},     {SIGTERM, "SIGTERM", false}, {SIGHUP, "SIGHUP", false},
    {SIGQUIT, "SIGQUIT", false},  {SIGABRT, "SIGABRT", false}, {SIGBUS, "SIGBUS", false},
    {SIGPIPE, "SIGPIPE", false},  {SIGXCPU, "SIGXCPU", false}, {SIGXFSZ, "SIGXFSZ", false},
    {SIGUSR1, "SIGUSR1", false},  {SIGUSR2, "SIGUSR2", false}, {SIGALRM, "SIGALRM", false},
    {SIGVTALRM, "SIGVTALRM", false},
};

const handled_signal* find_handled(int signal_number) {
  for (const handled_signal& s : handled_signals) {
    if (s.number == signal_number) return &s;
  }
  return nullptr;
}

void write_text(const char* text) {
  const ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
  (void)ignored;
}

// "Program ended by signal SIGTERM" or, for a signal without a name here,
// its number.
void report_signal(int signal_number, const handled_signal* s) {
  write_text("Program ended by signal ");
  if (s) {
    write_text(s->name);
  } else {
    char digits[12];
    std::size_t at = sizeof digits;
    digits[--at] = '\0';
    unsigned n = static_cast<unsigned>(signal_number);
    do {
      digits[--at] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n != 0 && at > 0);
    write_text(digits + at);
  }
  write_text("\n");
}

[[noreturn]] NOT_ADDRESS_SANITIZED void end_by_default_action(int signal_number) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(signal_number, &default_action, nullptr);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
  ::raise(signal_number);
  ::_exit(128 + signal_number);  // for a signal whose default is to be ignored
}

// A bad memory access from a stack overflow leaves no stack for the handler,
// so it runs on a stack of its own.
void use_alternate_signal_stack() {
  static char stack[64 * 1024];
  stack_t alternate{};
  alternate.ss_sp = stack;
  alternate.ss_size = sizeof stack;
  ::sigaltstack(&alternate, nullptr);
}

}  // namespace

NOT_ADDRESS_SANITIZED void exit_handler(int signal_number) {
  remove_all_recorded_temp_files();
  const handled_signal* s = find_handled(signal_number);
  report_signal(signal_number, s);
  if (s == nullptr || s->ends_with_status_one) ::_exit(1);
  end_by_default_action(signal_number);
}

void ad_comm::set_signal_handlers() {
  use_alternate_signal_stack();
  struct sigaction action {};
  action.sa_handler = exit_handler;
  // A second signal waits until the first one's handler has ended the run.
  sigemptyset(&action.sa_mask);
  for (const handled_signal& s : handled_signals) sigaddset(&action.sa_mask, s.number);
  action.sa_flags = SA_ONSTACK | SA_RESTART;
  for (const handled_signal& s : handled_signals) ::sigaction(s.number, &action, nullptr);
  interrupt_handler = exit_handler;
}

void install_interrupt_handler(void (*handler)(int)) {
  if (interrupt_handler.exchange(handler) != handler) ::signal(SIGINT, handler);
}
