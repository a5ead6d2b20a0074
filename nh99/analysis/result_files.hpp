// Names of the files the post-estimation analyses hand to each other. The
// Hessian, covariance and dependent-variable files have fixed names in the
// current directory ("quillet.hes", ".cov", ".dep"), except after -wd, when
// they are named after the program, whose name then carries the directory.
// Reports are always named after the program.
#pragma once

#include "strings/adstring.hpp"

// "quillet" + extension, or the program name + extension when -wd was given.
adstring result_file_name(const char* extension);
// The program name + extension (".eva", ".std", ".cor", ".bgs", ".luu").
adstring program_file_name(const char* extension);
