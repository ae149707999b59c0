#include "kit/number_input.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "text/number_format.h"

namespace zolt::kit {

namespace {

bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}

bool IsExponentLetter(char c)
{
  return c == 'e' || c == 'E' || c == 'd' || c == 'D';
}

//! Whether `s` (no surrounding blanks) is a number of its kind (`complete`) or the beginning
//! of one; false when it is neither.
bool ScanNumber(std::string_view s, bool real, bool& complete)
{
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < s.size() && IsDigit(s[i]))
      ++i;
    return i - start;
  };
  if (i < s.size() && (s[i] == '+' || s[i] == '-'))
    ++i;
  std::size_t mantissa = digits();
  if (real && i < s.size() && s[i] == '.') {
    ++i;
    mantissa += digits();
  }
  complete = mantissa > 0;
  if (i == s.size())
    return true;
  if (!real || mantissa == 0)
    return false;
  // The exponent: a letter with an optional sign, or a sign alone directly after the mantissa,
  // the form of three-digit exponents ("0.100000+101") that the number rendering writes.
  if (IsExponentLetter(s[i])) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
      ++i;
  } else if (s[i] == '+' || s[i] == '-') {
    ++i;
  } else {
    return false;
  }
  complete = digits() > 0;
  return i == s.size();
}

//! Whether `s` (no surrounding blanks) holds a comma or blank between characters that a number
//! of its kind may hold; in an integer, a point or an exponent letter counts as such a
//! separator too ("12.5" or "1e4" particles must not read as 125 or 14).
bool HoldsSeparator(std::string_view s, bool real)
{
  const std::string_view separators = real ? ", " : ", .eEdD";
  if (s.find_first_of(separators) == std::string_view::npos)
    return false;
  for (const char c : s)
    if (!IsDigit(c) && c != '+' && c != '-' && separators.find(c) == std::string_view::npos &&
        !(real && (c == '.' || IsExponentLetter(c))))
      return false;
  return true;
}

//! The value of a complete real (any exponent form); false when it is not finite.
bool RealValue(std::string_view s, double& value)
{
  std::string c;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char ch = s[i];
    if (ch == 'd' || ch == 'D') {
      c += 'e';
    } else {
      if ((ch == '+' || ch == '-') && i > 0 && !IsExponentLetter(s[i - 1]))
        c += 'e'; // a sign after the mantissa begins the exponent
      c += ch;
    }
  }
  value = std::strtod(c.c_str(), nullptr); // a value below the smallest double reads as 0
  return std::isfinite(value);
}

//! Whether a complete integer lies in the 32-bit range of the fields' values.
bool FitsInt32(std::string_view s)
{
  const std::string c(s);
  errno = 0;
  const long long value = std::strtoll(c.c_str(), nullptr, 10);
  return errno != ERANGE && value >= std::numeric_limits<std::int32_t>::min() &&
         value <= std::numeric_limits<std::int32_t>::max();
}

} // namespace

NumberInput ClassifyNumberText(std::string_view text, bool real)
{
  const std::string_view s = text::TrimBlanks(text);
  if (HoldsSeparator(s, real))
    return NumberInput::Unreadable;
  bool complete = false;
  if (!ScanNumber(s, real, complete))
    return NumberInput::Invalid;
  if (s.empty())
    return NumberInput::Acceptable;
  // A value the field's storage cannot hold is refused like a letter: a real beyond the range
  // of a double (now or once completed), an integer beyond the 32-bit range.
  double value = 0;
  if (real && !RealValue(complete ? s : std::string_view(CompleteNumberText(s, real)), value))
    return NumberInput::Invalid;
  if (!real && complete && !FitsInt32(s))
    return NumberInput::Invalid;
  return complete ? NumberInput::Acceptable : NumberInput::Intermediate;
}

std::string CompleteNumberText(std::string_view text, bool real)
{
  std::string_view s = text;
  bool complete = false;
  if (!ScanNumber(text::TrimBlanks(s), real, complete))
    return std::string(text);
  while (!complete && !text::TrimBlanks(s).empty()) {
    s = text::TrimBlanks(s);
    s.remove_suffix(1);
    ScanNumber(text::TrimBlanks(s), real, complete);
  }
  return std::string(s);
}

std::string LeftNumberText(std::string_view text, std::string_view before, bool real)
{
  if (ClassifyNumberText(text, real) == NumberInput::Unreadable)
    return std::string(before);
  return CompleteNumberText(text, real);
}

std::string TypeNumberText(std::string_view old, std::string_view typed, bool real)
{
  if (ClassifyNumberText(typed, real) == NumberInput::Acceptable)
    return std::string(typed);
  std::string text(old);
  bool replaced = false; // the first accepted key replaces the selected text
  for (const char key : typed) {
    std::string candidate = replaced ? text + key : std::string(1, key);
    if (ClassifyNumberText(candidate, real) != NumberInput::Invalid) {
      text = std::move(candidate);
      replaced = true;
    }
  }
  return LeftNumberText(text, old, real);
}

bool ReadRealText(std::string_view text, double& value)
{
  const std::string_view s = text::TrimBlanks(text);
  bool complete = false;
  double v = 0;
  if (!ScanNumber(s, true, complete) || !complete || !RealValue(s, v))
    return false;
  value = v;
  return true;
}

bool ReadIntegerText(std::string_view text, long long& value)
{
  const std::string s(text::TrimBlanks(text));
  bool complete = false;
  if (!ScanNumber(s, false, complete) || !complete)
    return false;
  value = std::strtoll(s.c_str(), nullptr, 10); // saturates on overflow
  return true;
}

} // namespace zolt::kit
