// Buffer sizes of the two derivative stacks for the next engine, so that a
// test can make them spill: 0 keeps the current size. The previous sizes come
// back when this goes, after the engine built with them.
#pragma once

#include <fvar.hpp>

class BufferSizes {
 public:
  BufferSizes(long gradient_entries, long derivative_info_bytes) {
    if (gradient_entries) gradient_structure::set_GRADSTACK_BUFFER_SIZE(gradient_entries);
    if (derivative_info_bytes) gradient_structure::set_CMPDIF_BUFFER_SIZE(derivative_info_bytes);
  }
  ~BufferSizes() {
    gradient_structure::GRADSTACK_BUFFER_SIZE = gradient_entries_;
    gradient_structure::CMPDIF_BUFFER_SIZE = derivative_info_bytes_;
  }
  BufferSizes(const BufferSizes&) = delete;
  BufferSizes& operator=(const BufferSizes&) = delete;

 private:
  long gradient_entries_ = gradient_structure::GRADSTACK_BUFFER_SIZE;
  long derivative_info_bytes_ = gradient_structure::CMPDIF_BUFFER_SIZE;
};
