//! \file Fixed-length, blank-padded 8-bit texts: labels, list lines, paths and notes.
#ifndef ZOLT_TEXT_FIXED_TEXT_H
#define ZOLT_TEXT_FIXED_TEXT_H

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace zolt::text {

// ---- Types -------------------------------------------------------------------------------

//! A text of exactly N characters, blank-padded on the right. A zero-initialised FixedText
//! (static storage) holds NULs, which every reader treats as blanks.
template<std::size_t N>
struct FixedText
{
  char chars[N];

  static constexpr std::size_t size() { return N; }

  //! Stores `s`, cut after N characters and padded with blanks.
  void Assign(std::string_view s)
  {
    const std::size_t n = std::min(s.size(), N);
    std::copy_n(s.data(), n, chars);
    std::fill(chars + n, chars + N, ' ');
  }
  void Blank() { std::fill(chars, chars + N, ' '); }

  //! All N characters, NULs shown as blanks.
  std::string Padded() const
  {
    std::string s(chars, N);
    std::replace(s.begin(), s.end(), '\0', ' ');
    return s;
  }
  //! The text without trailing blanks (and NULs).
  std::string Trimmed() const
  {
    std::size_t n = N;
    while (n > 0 && (chars[n - 1] == ' ' || chars[n - 1] == '\0'))
      --n;
    std::string s(chars, n);
    std::replace(s.begin(), s.end(), '\0', ' ');
    return s;
  }
  bool IsBlank() const
  {
    return std::all_of(chars, chars + N, [](char c) { return c == ' ' || c == '\0'; });
  }
};

} // namespace zolt::text

#endif
