#include "kit/number_input.h"

#include <cmath>
#include <cstdlib>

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
  if (!real || mantissa == 0 || !IsExponentLetter(s[i]))
    return false;
  ++i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-'))
    ++i;
  complete = digits() > 0;
  return i == s.size();
}

//! The value of a complete real (D exponent allowed); false when it is not finite.
bool RealValue(std::string_view s, double& value)
{
  std::string c(s);
  for (char& ch : c)
    if (ch == 'd' || ch == 'D')
      ch = 'e';
  value = std::strtod(c.c_str(), nullptr); // a value below the smallest double reads as 0
  return std::isfinite(value);
}

} // namespace

NumberInput ClassifyNumberText(std::string_view text, bool real)
{
  const std::string_view s = text::TrimBlanks(text);
  bool complete = false;
  if (!ScanNumber(s, real, complete))
    return NumberInput::Invalid;
  if (s.empty())
    return NumberInput::Acceptable;
  double value = 0;
  if (real && !RealValue(complete ? s : std::string_view(CompleteNumberText(s, real)), value))
    return NumberInput::Invalid; // too large for a double, now or once completed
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
  return CompleteNumberText(text, real);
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
