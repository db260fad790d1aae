// Named member lists: a struct lists its fields once, next to its definition,
// and the dump walks that list. A compile-time count of the aggregate's members
// turns a field left out of its list into a build error.
#pragma once

#include <cstddef>
#include <string_view>
#include <tuple>
#include <utility>

namespace murattal {

template <class S, class T>
struct Field {
  std::string_view name;
  T S::*member;
};

template <class S, class T>
constexpr Field<S, T> field(std::string_view name, T S::*member) {
  return {name, member};
}

namespace detail {
// Converts to any member type; used only in unevaluated brace-initialisations.
struct AnyMember {
  template <class T>
  operator T() const;
};
template <class T, class... A>
concept BraceInitialisable = requires { T{std::declval<A>()...}; };
template <class T, class... A>
constexpr std::size_t count_members() {
  if constexpr (BraceInitialisable<T, A..., AnyMember>)
    return count_members<T, A..., AnyMember>();
  else
    return sizeof...(A);
}
}  // namespace detail

// The number of members of an aggregate without base classes.
template <class T>
constexpr std::size_t member_count() {
  return detail::count_members<T>();
}

// True when the list names every member of S once.
template <class S, class Fields>
constexpr bool lists_every_member(const Fields&) {
  return std::tuple_size_v<Fields> == member_count<S>();
}

// Calls f(name, value) for each listed field of s, in list order.
template <class S, class Fields, class F>
void for_each_field(S& s, const Fields& fields, F&& f) {
  std::apply([&](const auto&... fd) { (f(fd.name, s.*(fd.member)), ...); }, fields);
}

}  // namespace murattal
