// The recording vocabulary of the second-order tape: a record is declared
// once, as its identifier and its fields in order, and that one declaration
// writes it, measures it and reads it back in every pass, so writer and
// readers cannot drift apart. Saved blocks (saved_blocks.hpp) carry what one
// pass leaves for the next.
//
// Worked example, the assignment z = x (arith/assignment.cpp):
//
//   using namespace df1b2_recording;
//
//   // z = x
//   // dz/dx = 1
//   constexpr tape_record eq_record{"GV", header, header};  // source x, target z
//
//   int df1b2_gradlist::write_pass1_eq(const df1b2variable* px, df1b2variable* pz) {
//     eq_record.write(*this, ad_read_pass1_eq, *px, *pz);
//     return 0;
//   }
//   void read_pass1_eq_1() {                    // pass 1, backwards
//     const auto [x, z] = eq_record.read_backward();
//     save_bars("HT", z);                       // z's bar parts, for pass 2
//     for (int j = 0; j < df1b2variable::nvar; ++j) x.u_bar[j] += z.u_bar[j];
//     ...
//   }
//   void read_pass1_eq_2() {                    // pass 2, forwards
//     const auto [x, z] = eq_record.read_forward();
//     pop_bars("HT");
//     ...
//   }
//   void ad_read_pass1_eq() { replay_pass(read_pass1_eq_1, read_pass1_eq_2, read_pass1_eq_3); }
//
// Items and what a reader gets back for each:
//   header       a variable's header copy: df1b2_header (its part pointers)
//   number       a double
//   integer      an int
//   derivatives  nvar doubles (a first-derivative vector at recording time):
//                saved_doubles, a view into the list valid during the reader
//   numbers<N>   N doubles (partial derivatives): saved_doubles likewise
//   address<T>   a T* (a function object the readers call)
// Writers pass a df1b2variable for a header, a double, an int,
// a const double* to nvar (or N) values and a T* respectively. Records go to
// the tape the writer is called on, readers replay f1b2gradlist. The
// vocabulary lives in namespace df1b2_recording, which a file of records
// opens with a using directive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>

#include "df1b2/df1b2variable.hpp"
#include "tape/df1b2_gradlist.hpp"
#include "tape/identifier_check.hpp"

namespace df1b2_recording {

// Doubles stored unaligned in a list's buffer, read one at a time.
class saved_doubles {
 public:
  explicit saved_doubles(const char* p) : p_(p) {}
  double operator[](int j) const {
    double d;
    std::memcpy(&d, p_ + static_cast<std::ptrdiff_t>(j) * static_cast<std::ptrdiff_t>(sizeof d), sizeof d);
    return d;
  }

 private:
  const char* p_;
};

namespace tape_items {

// Copies 8 bytes through a general register, which keeps the compiler from
// merging neighbouring copies into wider moves.
inline void copy_word(char* dst, const char* src) {
  std::uint64_t w;
  std::memcpy(&w, src, sizeof w);
  asm("" : "+r"(w));
  std::memcpy(dst, &w, sizeof w);
}

// Copies n doubles (8-byte words) from src to dst, either of them unaligned,
// one word at a time: the runs a record or a saved block holds are a few
// doubles, nvar of them, for which a library call costs more than the copy.
inline void copy_words(char* dst, const char* src, int n) {
  for (int j = 0; j < n; ++j) copy_word(dst + 8 * j, src + 8 * j);
}

// Stores the first bytes of d at p and returns the end of what it stored.
inline char* copy_doubles(char* p, const double* d, int bytes) {
  copy_words(p, reinterpret_cast<const char*>(d), bytes / static_cast<int>(sizeof(double)));
  return p + bytes;
}

struct header_item {
  using restored = df1b2_header;
  static int bytes(int) { return header_copy_bytes; }
  static char* put(char* p, const df1b2variable& v) {
    // Word by word: a new result's pointers were just stored one by one, and
    // a wider load across two of them could not be forwarded from those
    // stores, stalling every writer.
    const char* const h = reinterpret_cast<const char*>(static_cast<const df1b2_header*>(&v));
    for (std::size_t k = 0; k < index_offset; k += sizeof(std::uint64_t)) copy_word(p + k, h + k);
    std::memcpy(p + index_offset, &v.ind_index, sizeof v.ind_index);
    return p + header_copy_bytes;
  }
  static restored take(test_smartlist& list) {
    const char* const p = list.take(header_copy_bytes);
    // An overrun was reported and nothing was taken.
    if (list.bptr != p + header_copy_bytes) return df1b2_header();
    // Field by field: each is a scalar load the compiler drops where the
    // reader never uses that part, where a copy of the whole header would
    // move every word through the stack on every read.
    df1b2_header h;
    h.u = pointer_at(p, offsetof(df1b2_header, u));
    h.u_dot = pointer_at(p, offsetof(df1b2_header, u_dot));
    h.u_bar = pointer_at(p, offsetof(df1b2_header, u_bar));
    h.u_dot_bar = pointer_at(p, offsetof(df1b2_header, u_dot_bar));
    h.u_tilde = pointer_at(p, offsetof(df1b2_header, u_tilde));
    h.u_dot_tilde = pointer_at(p, offsetof(df1b2_header, u_dot_tilde));
    h.u_bar_tilde = pointer_at(p, offsetof(df1b2_header, u_bar_tilde));
    h.u_dot_bar_tilde = pointer_at(p, offsetof(df1b2_header, u_dot_bar_tilde));
    std::memcpy(&h.ind_index, p + index_offset, sizeof h.ind_index);
    return h;
  }

 private:
  static double* pointer_at(const char* p, std::size_t offset) {
    double* q;
    std::memcpy(&q, p + offset, sizeof q);
    return q;
  }
  static constexpr std::size_t index_offset = offsetof(df1b2_header, ind_index);
};

template <class T>
struct value_item {
  using restored = T;
  static int bytes(int) { return static_cast<int>(sizeof(T)); }
  static char* put(char* p, T v) {
    std::memcpy(p, &v, sizeof v);
    return p + sizeof v;
  }
  static restored take(test_smartlist& list) {
    // Zero when an overrun was reported and nothing was copied.
    T v{};
    memcpy(&v, list, static_cast<int>(sizeof v));
    return v;
  }
};

struct derivatives_item {
  using restored = saved_doubles;
  static int bytes(int nvar) { return nvar * static_cast<int>(sizeof(double)); }
  static char* put(char* p, const double* d) { return copy_doubles(p, d, bytes(df1b2variable::nvar)); }
  static restored take(test_smartlist& list) { return saved_doubles(list.take(bytes(df1b2variable::nvar))); }
};

template <int N>
struct numbers_item {
  using restored = saved_doubles;
  static int bytes(int) { return N * static_cast<int>(sizeof(double)); }
  static char* put(char* p, const double* d) { return copy_doubles(p, d, bytes(0)); }
  static restored take(test_smartlist& list) { return saved_doubles(list.take(bytes(0))); }
};

}  // namespace tape_items

inline constexpr tape_items::header_item header{};
inline constexpr tape_items::value_item<double> number{};
inline constexpr tape_items::value_item<int> integer{};
inline constexpr tape_items::derivatives_item derivatives{};
template <class T>
inline constexpr tape_items::value_item<T*> address{};
template <int N>
inline constexpr tape_items::numbers_item<N> numbers{};

template <class... Items>
class tape_record {
 public:
  // id: two letters (identifier_length).
  constexpr explicit tape_record(const char* id, Items...) : id_(id) {}

  // The record's byte count for the current nvar.
  int length() const { return identifier_length + (0 + ... + Items::bytes(df1b2variable::nvar)); }

  // Appends the record, one argument per item, with its reader. The record's
  // room is checked once, and the fields are stored in it one after another.
  template <class... Args>
  void write(df1b2_gradlist& tape, void (*reader)(), const Args&... args) const {
    static_assert(sizeof...(Args) == sizeof...(Items), "one argument per item");
    ++tape.ncount;
    test_smartlist& list = tape.list;
    const int n = length();
    list.check_buffer_size(n);
    const char* start = list.bptr;
    char* p = list.take(n);
    // An overrun was reported and nothing is written.
    if (list.bptr == p + n) {
      std::memcpy(p, id_, identifier_length);
      p += identifier_length;
      ((p = Items::put(p, args)), ...);
    }
    tape.nlist.bptr->nbytes = adptr_diff(list.bptr, start);
    tape.nlist.bptr->reader = reader;
    ++tape.nlist;
  }

  // Passes 1 and 3: the record whose entry is at nlist's position, read from
  // its end; list is left at the record's start.
  std::tuple<typename Items::restored...> read_backward() const {
    test_smartlist& list = f1b2gradlist->list;
    list -= f1b2gradlist->nlist.bptr->nbytes;
    list.saveposition();
    checkidentiferstring(id_, list);
    std::tuple<typename Items::restored...> fields{Items::take(list)...};
    list.restoreposition();
    return fields;
  }

  // Pass 2: the record at list's position, read forwards (the next block is
  // read first when the writer had started one there); list is left after it.
  std::tuple<typename Items::restored...> read_forward() const {
    test_smartlist& list = f1b2gradlist->list;
    list.check_buffer_size(length());
    list.saveposition();
    checkidentiferstring(id_, list);
    std::tuple<typename Items::restored...> fields{Items::take(list)...};
    list.restoreposition(f1b2gradlist->nlist.bptr->nbytes);
    return fields;
  }

 private:
  const char* id_;
};

// The fields of a record as pass `pass` reads them: forwards in pass 2,
// backwards in passes 1 and 3.
template <int pass, class Record>
auto read_record(const Record& record) {
  if constexpr (pass == 2) {
    return record.read_forward();
  } else {
    return record.read_backward();
  }
}

// A reader's dispatch on df1b2variable::passnumber; any other number writes
// "illegal value for df1b2variable::pass = <n>" and ends the process.
[[noreturn]] void illegal_pass_number();
inline void replay_pass(void (*pass1)(), void (*pass2)(), void (*pass3)()) {
  switch (df1b2variable::passnumber) {
    case 1:
      pass1();
      break;
    case 2:
      pass2();
      break;
    case 3:
      pass3();
      break;
    default:
      illegal_pass_number();
  }
}

}  // namespace df1b2_recording
