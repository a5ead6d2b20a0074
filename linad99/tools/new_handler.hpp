// The out-of-memory handler of a model program: installed first thing in
// main, it turns any failed allocation on the free store into one message
// and the exit hook, instead of an exception nothing catches.
#pragma once

#include <new>

// Writes "Memory allocation error -- Perhaps you are trying to allocate too
// much memory in your program " and a line end to standard output, then calls
// ad_exit(1).
void adnewhandler();
// Installs adnewhandler as the free store's new-handler; returns the
// previous handler.
std::new_handler ad_set_new_handler();
