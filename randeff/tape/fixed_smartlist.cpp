// The entry lists' buffers and their steps from block to block.
#include "tape/fixed_smartlist.hpp"

#include <cstring>

#include "df1b2/df1b2variable.hpp"

namespace {

// The guards' values, written into the entries' first int.
void put_guard(void* entry, int value) { std::memcpy(entry, &value, sizeof value); }

}  // namespace

template <class Entry>
void entry_list<Entry>::allocate(unsigned int size, const adstring& name) {
  // A buffer too small for one data entry is widened to hold one, so that a
  // writer's entry always lies inside it (and the blocks it writes fit when
  // they are read back).
  const unsigned int least = static_cast<unsigned int>(spare_ + 1);
  const unsigned int entries = size / sizeof(Entry);
  if (entries < least) size = least * sizeof(Entry);
  nentries = static_cast<int>(entries < least ? least : entries);
  if (!this->allocate_units(static_cast<std::size_t>(nentries) + 2, size, name)) return;
  this->data = this->buffer + 1;
  this->buffend = this->buffer + nentries - spare_;
  put_guard(this->buffer, 5678);
  put_guard(this->true_buffend, 9999);
  this->bptr = this->data;
}

template <class Entry>
void entry_list<Entry>::next_block() {
  if (df1b2variable::passnumber != 2 || this->noreadflag) {
    write_buffer();
  } else {
    this->read_block();
  }
  this->bptr = this->data;
}

template <class Entry>
void entry_list<Entry>::previous_block() {
  if (this->bptr < this->data) {
    this->sanity_error();
    return;
  }
  if (this->read_block()) this->bptr = this->recend;
}

void fixed_smartlist::reset() {
  const int kept = direction;
  initialize();
  direction = kept;
}

template class entry_list<fixed_list_entry>;
template class entry_list<int>;
