#pragma once
// How many values an enum names, read off the enum itself: the values
// 0, 1, 2, ... up to the first one the enum does not name. Documents store
// enum fields as these integers, so the bound of a field comes from its
// enum, never from a number written beside it.

#include <cstddef>
#include <string_view>
#include <type_traits>
#include <utility>

namespace engine {

namespace enum_detail {

// The compiler spells a named value by its name and an unnamed one as a cast,
// "(E)7", in the signature of a function templated on it.
template <auto V>
constexpr bool IsNamed() {
#if defined(__clang__) || defined(__GNUC__)
    constexpr std::string_view s = __PRETTY_FUNCTION__;
    constexpr std::size_t eq = s.rfind("= ");
    return eq != std::string_view::npos && eq + 2 < s.size() && s[eq + 2] != '(';
#else
#error "EnumRange needs __PRETTY_FUNCTION__"
#endif
}

template <typename E, std::size_t... I>
constexpr int CountNamed(std::index_sequence<I...>) {
    constexpr bool named[] = {IsNamed<static_cast<E>(I)>()...};
    int n = 0;
    while (n < static_cast<int>(sizeof...(I)) && named[n]) ++n;
    return n;
}

}  // namespace enum_detail

// Values 0 .. EnumCount<E>() - 1 are named by E (at most 64 are looked at).
template <typename E>
constexpr int EnumCount() {
    static_assert(std::is_enum_v<E>);
    return enum_detail::CountNamed<E>(std::make_index_sequence<64>{});
}

}  // namespace engine
