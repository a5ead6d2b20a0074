// The entry lists' buffers and their steps from block to block.
#include "tape/fixed_smartlist.hpp"

#include <cstring>
#include <iostream>
#include <string>
#include <type_traits>

#include "df1b2/df1b2variable.hpp"
#include "engine/exit_hooks.hpp"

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

template <class Entry>
void entry_list<Entry>::write_entries(long n) {
  // The record list's writer says so when a block would not fit its buffer
  // when read back (bptr has left the data area), and writes it all the same.
  if constexpr (std::is_same_v<Entry, fixed_list_entry>) {
    if (n * static_cast<long>(sizeof(Entry)) > static_cast<long>(this->bufsize)) {
      std::cerr << "n bytes > bufsize in fixed_smartlist::write_buffer(void) this can't happen!\n";
    }
  }
  this->write_units(n);
}

template <class Entry>
std::vector<Entry> entry_list<Entry>::read_file() {
  constexpr std::size_t area_bytes = 50000;
  const off_t kept = this->file.position();
  std::cout << this->file.end_of_blocks() << "\n";
  std::vector<Entry> area;
  std::vector<Entry> block(this->bufsize / sizeof(Entry) + 1);
  this->file.seek(0);
  for (;;) {
    const int n = this->file.read_next_block(block.data(), static_cast<unsigned int>(block.size() * sizeof(Entry)));
    if (n < 0) break;
    const std::size_t entries = static_cast<std::size_t>(n) / sizeof(Entry);
    if ((area.size() + entries) * sizeof(Entry) > area_bytes) {
      ad_fatal("Error -- the blocks of file " + this->file.name() + " do not fit in " + std::to_string(area_bytes) +
                   " bytes\n",
               1);
      break;
    }
    area.insert(area.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(entries));
  }
  this->file.seek(kept);
  return area;
}

void fixed_smartlist::reset() {
  const int kept = direction;
  initialize();
  direction = kept;
}

template class entry_list<fixed_list_entry>;
template class entry_list<int>;
