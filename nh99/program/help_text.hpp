// The command-line option table of the whole system with each option's help
// line, and the help text that -? and -help print. The table lists options
// in the order the help text shows them, including a few that only other
// builds of the system read.
#pragma once

struct option_help {
  // The option as typed (null for a heading line of the help text).
  const char* option;
  // Its help line, without the line end.
  const char* line;
};

extern const option_help command_line_help[];
extern const int command_line_help_size;

// The two banner lines that open the help text, without line ends.
extern const char* const help_banner[2];

// Prints the banner, " USAGE--<program_name> options" and every help line,
// each ending with a line end, through the print hook ad_printf. The hook is
// called without a test for null: the help text is the one output that a
// host cannot silence.
void print_help_text(const char* program_name);
