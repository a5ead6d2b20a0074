// A last-in, first-out byte stack over a file named by its creator: the
// derivative-information stack's buffer and block spilling without the engine's
// file name, buffer clearing or size log. The file is removed at destruction.
#pragma once

#include "engine/derivative_info_stack.hpp"
#include "strings/adstring.hpp"

class ad_sbuffer : public lifo_file_buffer {
 public:
  adstring file_name;

  // A stack of n-byte blocks spilling to the file name, created afresh.
  ad_sbuffer(unsigned long n, const char* name);
};
