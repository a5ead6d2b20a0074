// The recording vocabulary: the one way a recorded operation declares what
// its forward step saves for its derivative routine. A record lists the items
// once, in the order the forward step saves them; save() pushes them in that
// order on the derivative-information stack and restore() pops them in
// reverse, handing them back in the order of the list. Save order and
// restore order thus come from one list and cannot drift apart. A string in
// the list is an identifier marker, written and checked in the safe build
// only. Everything is inline templates over the save and restore primitives,
// with no virtual call and no allocation once the buffers for restored values
// have grown to the largest operand: a record costs what hand-written pushes
// and pops cost.
//
// Worked example, the elementwise product of two variable vectors
// (arith/elementwise_product.cpp):
//
//   // z_i = x_i y_i
//   // dz_i/dx_i = y_i, dz_i/dy_i = x_i
//   constexpr record product_record{"b", values, vector_position, values, vector_position,
//                                   vector_position, "a"};
//
//   dvar_vector elem_prod(const dvar_vector& x, const dvar_vector& y) {
//     // ... the bound test ...
//     dvar_vector z(x.indexmin(), x.indexmax());
//     for (int i = z.index_min; i <= z.index_max; ++i) z.va[i].x = x.va[i].x * y.va[i].x;
//     product_record.save(x, x, y, y, z);  // one argument per item, markers aside
//     record_entry(dvdv_elem_prod);
//     return z;
//   }
//
//   void dvdv_elem_prod() {
//     const auto [x, xpos, y, ypos, zpos] = product_record.restore();
//     // x[i] and y[i] are the saved values; the positions' cells hold adjoints.
//     for (int i = xpos.min; i <= xpos.max; ++i) xpos.va[i].x += zpos.va[i].x * y[i];
//     for (int i = ypos.min; i <= ypos.max; ++i) ypos.va[i].x += zpos.va[i].x * x[i];
//     zero_dvar_vector_derivatives(zpos);
//   }
//
// The forward step computes on the cells' values and records nothing else;
// the routine adds into the operands' cells (operands may share cells, as in
// elem_prod(x, x)) and clears the result's, which pass to later variables.
// Records live in an anonymous namespace beside the operation, and the
// families of one operation share one template over their records. A lambda
// may not capture a structured binding in C++17 (clang refuses it): bind a
// plain reference to the item first (const auto& p = saved_p;).
//
// The items (namespace recording) and what restore() gives back for each:
//   "text"                    marker; nothing
//   vector_position           a variable vector's position: dvar_vector_position
//   constant_position         a constant vector's range: dvector_position
//                             (save takes a dvector or a dvector_position)
//   integer_vector_position   an ivector's position: ivector_position
//   variable_matrix_position  dvar_matrix_position (row ranges and row cells)
//   constant_matrix_position  dmatrix_position
//   integer_matrix_position   imatrix_position; the three matrix positions
//                             are the engine's, valid like restored values
//   scalar_position           a scalar variable's slot: prevariable_position
//   number                    a double (save takes a double, or a prevariable's value)
//   integer                   an int
//   values                    the values of the vector or matrix given, over the
//                             range of the next position in the list: a pointer p
//                             with p[i] the value of element i (double or int), or
//                             for a matrix a saved_rows r with r.row(i)[j]. They
//                             stay valid until the next routine restores.
// A forward step that computes an item while saving it (so that its operand
// is read from memory once) passes pushed_by(f) for that item; f must push
// exactly what the item names. An item kind of one's own is a type with
// `using restored = ...`, `static void push(const Arg&)` and
// `static restored pop()` (see derivatives/derivative_value_checks.cpp).
#pragma once

#include <cstddef>
#include <tuple>
#include <type_traits>

#include "containers/dmatrix.hpp"
#include "containers/dvar_matrix.hpp"
#include "containers/dvar_vector.hpp"
#include "containers/dvector.hpp"
#include "containers/imatrix.hpp"
#include "containers/ivector.hpp"
#include "engine/derivative_info_stack.hpp"
#include "engine/gradient_stack.hpp"
#include "engine/sweep_scratch.hpp"
#include "recording/identifier_markers.hpp"
#include "recording/save_restore_matrices.hpp"
#include "recording/save_restore_values.hpp"

namespace recording {

// ---- the entry --------------------------------------------------------------

// The operation's one gradient-stack entry: its routine reads everything else
// from the derivative-information stack. Nothing is pushed while recording is off.
inline void record_entry(void (*routine)()) { gradient_structure::GRAD_STACK1->set_gradient_stack(routine); }
// The same naming a result slot (its other fields cleared), so that a sweep
// whose last entry this is seeds that result; null names none.
inline void record_entry(void (*routine)(), double* result_slot) {
  gradient_structure::GRAD_STACK1->set_gradient_stack(routine, result_slot, nullptr, 0.0, nullptr, 0.0);
}

// ---- restored values ---------------------------------------------------------

// The values of a matrix saved row by row, restored: row(i)[j] is element (i, j).
template <class T>
class saved_rows {
 public:
  saved_rows(const T* const* rows, int row_min) : rows_(rows), row_min_(row_min) {}
  const T* row(int i) const { return rows_[i - row_min_]; }

 private:
  const T* const* rows_;
  int row_min_;
};

namespace detail {

inline DF_FILE& stack() { return *gradient_structure::fp; }

// At most this many values items in one record; the engine's last scratch
// block of each type is left to the routines' own use.
constexpr std::size_t value_buffers = sweep_scratch::blocks - 1;

// Room for the k-th values item that a routine restores: a sweep allocates
// only while the largest operand grows.
template <class T>
T* scratch(std::size_t k, std::size_t n) {
  return sweep_scratch::block<T>(k, n);
}

inline std::size_t length(int min, int max) {
  return max >= min ? static_cast<std::size_t>(max - min) + 1 : 0;
}

// Values saved lowest index first over min..max: read where they lie when a
// mapped block holds them whole, else popped into buffer k.
template <class T>
const T* pop_vector_values(int min, int max, std::size_t k) {
  const std::size_t n = length(min, max);
  if (n == 0) return nullptr;
  if (const void* in_place = stack().pop_items_in_place(sizeof(T), n, alignof(T))) {
    return static_cast<const T*>(in_place) - min;
  }
  T* const v = scratch<T>(k, n);
  stack().fread_items(v, sizeof(T), n);
  return v - min;
}

// A matrix saved row by row (each row's values, then the row's vector
// position, from the first row up), popped from the last row down into one
// block; the row lengths come from the matrix position.
template <class T, class RowPosition>
saved_rows<T> pop_matrix_values(const matrix_position& p, RowPosition (*pop_row_position)(), std::size_t k) {
  const std::size_t nrows = length(p.row_min, p.row_max);
  std::size_t total = 0;
  for (int i = p.row_min; i <= p.row_max; ++i) total += length(p.lb.elem(i), p.ub.elem(i));
  T* const values = scratch<T>(k, total > 0 ? total : 1);
  const T** const rows = scratch<const T*>(k, nrows > 0 ? nrows : 1);
  std::size_t end = total;
  for (int i = p.row_max; i >= p.row_min; --i) {
    pop_row_position();
    const std::size_t n = length(p.lb.elem(i), p.ub.elem(i));
    end -= n;
    if (n > 0) stack().fread_items(values + end, sizeof(T), n);
    rows[i - p.row_min] = values + end - p.lb.elem(i);
  }
  return saved_rows<T>(rows, p.row_min);
}

struct no_item {};

}  // namespace detail

// ---- items ---------------------------------------------------------------------

struct marker {
  constexpr marker(const char* s) : text(s) {}
  const char* text;
};

struct vector_position_item {
  using restored = dvar_vector_position;
  static void push(const dvar_vector& v) { save_dvar_vector_position(v); }
  static restored pop() { return restore_dvar_vector_position(); }
};
struct constant_position_item {
  using restored = dvector_position;
  static void push(const dvector& c) { save_dvector_position(c); }
  static void push(const dvector_position& p) { save_dvector_position(p); }
  static restored pop() { return restore_dvector_position(); }
};
struct integer_vector_position_item {
  using restored = ivector_position;
  static void push(const ivector& v) { save_ivector_position(v); }
  static restored pop() { return restore_ivector_position(); }
};
// Matrix positions are restored into the ones the sweep keeps, the slot-th
// of their kind (recording/save_restore_matrices.hpp), so that restoring one
// allocates nothing.
struct variable_matrix_position_item {
  using restored = const dvar_matrix_position&;
  static void push(const dvar_matrix& m) { m.save_dvar_matrix_position(); }
  static restored pop(std::size_t slot) { return restore_dvar_matrix_position(slot); }
};
struct constant_matrix_position_item {
  using restored = const dmatrix_position&;
  static void push(const dmatrix& m) { m.save_dmatrix_position(); }
  static restored pop(std::size_t slot) { return restore_dmatrix_position(slot); }
};
struct integer_matrix_position_item {
  using restored = const imatrix_position&;
  static void push(const imatrix& m) { m.save_imatrix_position(); }
  static restored pop(std::size_t slot) { return restore_imatrix_position(slot); }
};
struct scalar_position_item {
  using restored = prevariable_position;
  static void push(const prevariable& x) { save_prevariable_position(x); }
  static restored pop() { return restore_prevariable_position(); }
};
struct number_item {
  using restored = double;
  static void push(double d) { save_double_value(d); }
  static void push(const prevariable& x) { save_prevariable_value(x); }
  static restored pop() { return restore_double_value(); }
};
struct integer_item {
  using restored = int;
  static void push(int i) { save_int_value(i); }
  static restored pop() { return restore_int_value(); }
};
struct values_item {
  static void push(const dvar_vector& v) { save_dvar_vector_value(v); }
  static void push(const dvector& c) { save_dvector_value(c); }
  static void push(const ivector& v) { save_ivector_value(v); }
  static void push(const dvar_matrix& m) { m.save_dvar_matrix_value(); }
  static void push(const dmatrix& m) { m.save_dmatrix_value(); }
  static void push(const imatrix& m) { m.save_imatrix_value(); }

  // Popped over the range of the position saved after the values, into buffer k.
  static const double* pop(const dvar_vector_position& p, std::size_t k) {
    return detail::pop_vector_values<double>(p.min, p.max, k);
  }
  static const double* pop(const dvector_position& p, std::size_t k) {
    return detail::pop_vector_values<double>(p.min, p.max, k);
  }
  static const int* pop(const ivector_position& p, std::size_t k) {
    return detail::pop_vector_values<int>(p.min, p.max, k);
  }
  static saved_rows<double> pop(const dvar_matrix_position& p, std::size_t k) {
    return detail::pop_matrix_values<double>(p, restore_dvar_vector_position, k);
  }
  static saved_rows<double> pop(const dmatrix_position& p, std::size_t k) {
    return detail::pop_matrix_values<double>(p, restore_dvector_position, k);
  }
  static saved_rows<int> pop(const imatrix_position& p, std::size_t k) {
    return detail::pop_matrix_values<int>(p, restore_ivector_position, k);
  }
};

inline constexpr vector_position_item vector_position{};
inline constexpr constant_position_item constant_position{};
inline constexpr integer_vector_position_item integer_vector_position{};
inline constexpr variable_matrix_position_item variable_matrix_position{};
inline constexpr constant_matrix_position_item constant_matrix_position{};
inline constexpr integer_matrix_position_item integer_matrix_position{};
inline constexpr scalar_position_item scalar_position{};
inline constexpr number_item number{};
inline constexpr integer_item integer{};
inline constexpr values_item values{};

// An item the forward step pushes itself, through f, while it computes.
template <class F>
struct pushed_by_t {
  F f;
};
template <class F>
pushed_by_t<F> pushed_by(F f) {
  return pushed_by_t<F>{f};
}

namespace detail {

template <class T>
constexpr bool is_marker = std::is_same_v<T, marker>;
template <class T>
constexpr bool is_values = std::is_same_v<T, values_item>;
template <class T>
constexpr bool is_position =
    std::is_same_v<T, vector_position_item> || std::is_same_v<T, constant_position_item> ||
    std::is_same_v<T, integer_vector_position_item> || std::is_same_v<T, variable_matrix_position_item> ||
    std::is_same_v<T, constant_matrix_position_item> || std::is_same_v<T, integer_matrix_position_item>;

template <class T>
constexpr bool is_matrix_position =
    std::is_same_v<T, variable_matrix_position_item> || std::is_same_v<T, constant_matrix_position_item> ||
    std::is_same_v<T, integer_matrix_position_item>;

// How many of Items are T: a matrix position's slot is the count of its kind
// saved after it in the record.
template <class T, class... Items>
constexpr std::size_t count_of = (0 + ... + (std::is_same_v<T, Items> ? 1 : 0));

template <class T>
struct item_of {
  using type = T;
};
template <>
struct item_of<const char*> {
  using type = marker;
};

template <class Item, class Arg>
void push(const Arg& a) {
  Item::push(a);
}
template <class Item, class F>
void push(const pushed_by_t<F>& p) {
  p.f();
}

template <class T>
struct identity {
  using type = T;
};

// The first position item among Items.
template <class... Items>
struct next_position {
  static_assert(sizeof...(Items) != 0, "values must be followed by a position in the list");
};
template <class First, class... Rest>
struct next_position<First, Rest...> {
  using type = typename std::conditional_t<is_position<First>, identity<First>, next_position<Rest...>>::type;
};

template <class Item, class... Rest>
struct restored_of {
  using type = typename Item::restored;
};
template <class... Rest>
struct restored_of<marker, Rest...> {
  using type = no_item;
};
template <class... Rest>
struct restored_of<values_item, Rest...> {
  using type =
      decltype(values_item::pop(std::declval<const typename next_position<Rest...>::type::restored&>(), 0));
};

template <class... Items>
constexpr std::size_t argument_count = (0 + ... + (is_marker<Items> ? 0 : 1));

// The items of a record as restored. Each level holds the items saved after
// its own first (the tail, on the stack above it) and is built after them, so
// construction pops the stack top down; B is the first free values buffer.
template <std::size_t B, class... Items>
class restored_items;

template <std::size_t B>
class restored_items<B> {};

template <std::size_t B, class First, class... Rest>
class restored_items<B, First, Rest...> {
  using tail_type = restored_items<B + (is_values<First> ? 1 : 0), Rest...>;
  using head_type = typename restored_of<First, Rest...>::type;
  static_assert(!is_values<First> || B < value_buffers, "too many values items in one record");
  static_assert(!is_matrix_position<First> || count_of<First, Rest...> < kept_matrix_positions,
                "too many matrix positions of one kind in one record");

 public:
  explicit restored_items(const First& first, const Rest&... rest) : tail_(rest...), head_(pop_head(first)) {}

  // The I-th item that is not a marker.
  template <std::size_t I>
  const auto& get() const {
    if constexpr (is_marker<First>) {
      return tail_.template get<I>();
    } else if constexpr (I == 0) {
      return head_;
    } else {
      return tail_.template get<I - 1>();
    }
  }

  // The first position restored at or after this level.
  const auto& first_position() const {
    if constexpr (is_position<First>) {
      return head_;
    } else {
      return tail_.first_position();
    }
  }

 private:
  head_type pop_head(const First& first) const {
    if constexpr (is_marker<First>) {
      verify_identifier_string(first.text);
      return no_item{};
    } else if constexpr (is_values<First>) {
      return values_item::pop(tail_.first_position(), B);
    } else if constexpr (is_matrix_position<First>) {
      return First::pop(count_of<First, Rest...>);
    } else {
      return First::pop();
    }
  }

  tail_type tail_;
  head_type head_;
};

}  // namespace detail

// ---- the record -------------------------------------------------------------------

template <class... Items>
class record {
 public:
  constexpr explicit record(Items... items) : items_(items...) {}

  // Pushes the items in the order of the list: one argument for every item
  // that is not a marker, in that order.
  template <class... Args>
  void save(const Args&... args) const {
    static_assert(sizeof...(Args) == detail::argument_count<Items...>,
                  "save takes one argument for every item that is not a marker");
    push_from<0, 0>(std::forward_as_tuple(args...));
  }

  // Pops the items in reverse, checking the markers; the result binds in the
  // order of the list: const auto [a, b, ...] = r.restore();
  detail::restored_items<0, Items...> restore() const {
    return restore_all(std::index_sequence_for<Items...>{});
  }

 private:
  template <std::size_t K, std::size_t A, class Args>
  void push_from(const Args& args) const {
    if constexpr (K < sizeof...(Items)) {
      using item = std::tuple_element_t<K, std::tuple<Items...>>;
      if constexpr (detail::is_marker<item>) {
        save_identifier_string(std::get<K>(items_).text);
        push_from<K + 1, A>(args);
      } else {
        detail::push<item>(std::get<A>(args));
        push_from<K + 1, A + 1>(args);
      }
    }
  }

  template <std::size_t... K>
  detail::restored_items<0, Items...> restore_all(std::index_sequence<K...>) const {
    return detail::restored_items<0, Items...>(std::get<K>(items_)...);
  }

  std::tuple<Items...> items_;
};

template <class... Ts>
record(Ts...) -> record<typename detail::item_of<Ts>::type...>;

}  // namespace recording

// What lets a restored record bind as const auto [a, b, ...].
namespace std {
template <size_t B, class... Items>
struct tuple_size<recording::detail::restored_items<B, Items...>>
    : integral_constant<size_t, recording::detail::argument_count<Items...>> {};

template <size_t I, size_t B, class... Items>
struct tuple_element<I, recording::detail::restored_items<B, Items...>> {
  using type = remove_reference_t<
      decltype(declval<const recording::detail::restored_items<B, Items...>&>().template get<I>())>;
};
}  // namespace std
