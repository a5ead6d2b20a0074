// The named-file byte stack; all of its behaviour is the shared mechanism's.
#include "engine/ad_sbuffer.hpp"

ad_sbuffer::ad_sbuffer(unsigned long n, const char* name)
    : lifo_file_buffer(n, name ? name : "", temp_file_mode::replace, "ad_sbuffer", false, 0),
      file_name(name) {}
