// The shared walks of the text forms of arrays. A vector writes a blank (at
// width 0) before each element, then the element in the format the stream
// had on entry; larger arrays write their parts one level down in index
// order, the format put back before each part, with line breaks between
// parts or after each. Reading walks the same order; the stream type picks
// the element readers.
#pragma once

#include <ostream>

#include "io/saved_text_format.hpp"

enum class after_element { leave_format, restore_format };

// Elements first..last, element(i) giving what to insert for element i.
// With restore_format the saved format is put back after each element too.
template <class Element>
void write_text_elements(std::ostream& s, int first, int last, after_element after, Element element) {
  const saved_text_format format(s);
  for (int i = first; i <= last; ++i) {
    s.width(0);
    s << ' ';
    format.restore(s);
    s << element(i);
    if (after == after_element::restore_format) format.restore(s);
  }
}

enum class line_breaks { between_parts, after_each_part };

// Parts first..last of a; part(i) gives part i. A line break is the standard
// end-of-line, which also flushes.
template <class Part>
void write_text_parts(std::ostream& s, int first, int last, line_breaks breaks, Part part) {
  const saved_text_format format(s);
  for (int i = first; i <= last; ++i) {
    format.restore(s);
    s << part(i);
    if (breaks == line_breaks::after_each_part || i < last) s << std::endl;
  }
}

// The parts of an array built on slice_array; an unallocated one writes nothing.
template <class Array>
void write_text_slices(std::ostream& s, const Array& a, line_breaks breaks) {
  if (!a) return;
  write_text_parts(s, a.indexmin(), a.indexmax(), breaks, [&](int i) -> decltype(auto) { return a.elem(i); });
}

// Each part of an array built on slice_array through the stream's reader of
// the part, up to the first part whose read fails; an unallocated array
// reads nothing.
template <class Stream, class Array>
void read_text_slices(Stream& s, const Array& a) {
  if (!a) return;
  for (int i = a.indexmin(); i <= a.indexmax() && !s.fail(); ++i) s >> a.elem(i);
}
