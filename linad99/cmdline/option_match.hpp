// Finds a command-line option and counts the values that follow it. Options
// are whole words compared exactly; values are the following words up to the
// next one that begins with '-', so a negative number ends the values. The
// first occurrence wins. Nothing is printed and no state is kept.
#pragma once

// Index in argv of the first element equal to option (argv[0] included), or -1.
int option_match(int argc, char** argv, const char* option);
// As above; nopt receives the number of values after the option (0 if absent).
// nopt is written although it is passed as a constant reference, as callers
// throughout the system pass it.
int option_match(int argc, char** argv, const char* option, const int& nopt);

// 1-based number of the first blank-separated word of text equal to option,
// or -1. Only ' ' separates words (a tab belongs to a word); text is unchanged.
int option_match(char* text, const char* option);
// As above; nopt receives the number of words after the option (0 if absent).
int option_match(char* text, const char* option, const int& nopt);
