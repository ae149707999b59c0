#include "text/number_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

// Digits always come from std::to_chars with a precision, which rounds the exact binary value
// to nearest, ties to even, exactly as the C library's printf does.

namespace zolt::text {

namespace {

// ---- Descriptors -------------------------------------------------------------------------

enum class EditKind
{
  text,       // A, Aw
  integer,    // Iw, Iw.m
  fixed,      // Fw.d
  exponent,   // Ew.d
  scientific, // ESw.d
  general,    // Gw.d
};

struct EditDescriptor
{
  EditKind kind = EditKind::text;
  int w = -1; // -1: no width given
  int d = -1; // -1: no digit count given
};

// Widths and digit counts beyond this are refused, so no rendering allocates without bound.
constexpr int MAX_FIELD = 1000;

char Upper(char c)
{
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsBlank(char c)
{
  return c == ' ' || c == '\0' || c == '\t';
}

std::string_view TrimAround(std::string_view s)
{
  while (!s.empty() && IsBlank(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back()))
    s.remove_suffix(1);
  return s;
}

// Reads an unsigned decimal number at the front of `s`; nullopt when there is none.
std::optional<int> TakeNumber(std::string_view& s)
{
  std::size_t n = 0;
  int value = 0;
  while (n < s.size() && s[n] >= '0' && s[n] <= '9') {
    value = value * 10 + (s[n] - '0');
    if (value > MAX_FIELD)
      return std::nullopt;
    ++n;
  }
  if (n == 0)
    return std::nullopt;
  s.remove_prefix(n);
  return value;
}

// One data edit descriptor such as "G12.5", "es15.5", "A" or "I3". Blanks are ignored.
std::optional<EditDescriptor> ParseItem(std::string_view item)
{
  std::string s;
  for (char c : item)
    if (!IsBlank(c))
      s += Upper(c);
  std::string_view rest = s;
  EditDescriptor e;
  if (rest.starts_with("ES")) {
    e.kind = EditKind::scientific;
    rest.remove_prefix(2);
  } else if (!rest.empty()) {
    switch (rest.front()) {
      case 'A':
        e.kind = EditKind::text;
        break;
      case 'I':
        e.kind = EditKind::integer;
        break;
      case 'F':
        e.kind = EditKind::fixed;
        break;
      case 'E':
        e.kind = EditKind::exponent;
        break;
      case 'G':
        e.kind = EditKind::general;
        break;
      default:
        return std::nullopt;
    }
    rest.remove_prefix(1);
  } else {
    return std::nullopt;
  }
  if (!rest.empty()) {
    const auto w = TakeNumber(rest);
    if (!w)
      return std::nullopt;
    e.w = *w;
    if (!rest.empty()) {
      if (rest.front() != '.')
        return std::nullopt;
      rest.remove_prefix(1);
      const auto d = TakeNumber(rest);
      if (!d || !rest.empty())
        return std::nullopt;
      e.d = *d;
    }
  }
  switch (e.kind) {
    case EditKind::text:
      if (e.w == 0 || e.d >= 0)
        return std::nullopt;
      break;
    case EditKind::integer:
      if (e.w < 1)
        return std::nullopt;
      break;
    case EditKind::general:
      // Gw without d is accepted for texts and integers only; checked by the renderers.
      if (e.w < 1)
        return std::nullopt;
      break;
    default:
      if (e.w < 1 || e.d < 0)
        return std::nullopt;
      break;
  }
  return e;
}

// A descriptor text: optional brackets, then comma-separated items of which exactly one is a
// data edit descriptor; BN and BZ (reading controls) render nothing and are skipped.
std::optional<EditDescriptor> ParseDescriptor(std::string_view text)
{
  std::string_view s = TrimAround(text);
  if (s.size() >= 2 && s.front() == '(' && s.back() == ')')
    s = s.substr(1, s.size() - 2);
  std::optional<EditDescriptor> found;
  while (true) {
    const std::size_t comma = s.find(',');
    const std::string_view item = TrimAround(s.substr(0, comma));
    std::string upper;
    for (char c : item)
      upper += Upper(c);
    if (upper != "BN" && upper != "BZ") {
      if (found)
        return std::nullopt;
      found = ParseItem(item);
      if (!found)
        return std::nullopt;
    }
    if (comma == std::string_view::npos)
      break;
    s.remove_prefix(comma + 1);
  }
  return found;
}

// ---- Rendering helpers -------------------------------------------------------------------

std::string Asterisks(int w)
{
  return std::string(static_cast<std::size_t>(w), '*');
}

std::string RightAligned(const std::string& s, int w)
{
  if (static_cast<int>(s.size()) > w)
    return Asterisks(w);
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

// The program runs with denormals-are-zero, under which the conversions below print a
// denormal as 0 while its bits say otherwise. A denormal is therefore zero here in every mode:
// rendered as 0 without a sign. The test looks at the bits, not at a comparison.
bool IsZero(double x)
{
  return (std::bit_cast<std::uint64_t>(x) & 0x7ff0000000000000u) == 0;
}

// A negative zero is written without its sign; any other negative value, even one that
// rounds to zero in its field, keeps its minus sign.
bool Negative(double x)
{
  return std::signbit(x) && !IsZero(x);
}

std::string NonFinite(double x, int w)
{
  if (std::isnan(x))
    return RightAligned("NaN", w);
  if (std::signbit(x))
    return RightAligned(w >= 9 ? "-Infinity" : "-Inf", w);
  return RightAligned(w >= 8 ? "Infinity" : "Inf", w);
}

// |x| by to_chars in the given format and precision.
std::string Digits(double x, std::chars_format format, int precision)
{
  std::string buffer(static_cast<std::size_t>(precision) + 400, '\0');
  const double magnitude = IsZero(x) ? 0.0 : std::fabs(x);
  const auto result =
    std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, format, precision);
  buffer.resize(static_cast<std::size_t>(result.ptr - buffer.data()));
  return buffer;
}

// Writes the text of a decimal exponent at `at`: E, a sign and two digits, or a sign and three
// digits without the letter when the magnitude exceeds 99. Returns the number of characters.
std::size_t PutExponent(char* at, int e)
{
  const int magnitude = e < 0 ? -e : e;
  std::size_t n = 0;
  if (magnitude <= 99)
    at[n++] = 'E';
  at[n++] = e < 0 ? '-' : '+';
  if (magnitude > 99)
    at[n++] = static_cast<char>('0' + magnitude / 100 % 10);
  at[n++] = static_cast<char>('0' + magnitude / 10 % 10);
  at[n++] = static_cast<char>('0' + magnitude % 10);
  return n;
}

std::string ExponentText(int e)
{
  char text[8];
  return std::string(text, PutExponent(text, e));
}

// Fw.d. A zero before the decimal point of a magnitude below 1 is written when it fits; in a
// field one character too narrow for it, it is left out (".500" in F4.3), unless d is 0 and
// it is the only digit.
std::string RenderFixed(double x, int w, int d)
{
  if (!std::isfinite(x))
    return NonFinite(x, w);
  std::string digits = Digits(x, std::chars_format::fixed, d);
  if (d == 0)
    digits += '.';
  const std::string sign = Negative(x) ? "-" : "";
  std::string s = sign + digits;
  if (static_cast<int>(s.size()) > w && d > 0 && digits.starts_with("0."))
    s = sign + digits.substr(1);
  return RightAligned(s, w);
}

// The d most significant digits of |x| (d >= 1) and the exponent e of the form 0.ddd x 10^e.
// Zero gives d zeros and exponent 0.
void Significand(double x, int d, std::string& digits, int& e)
{
  const std::string s = Digits(x, std::chars_format::scientific, d - 1);
  // s is "D.DDDDe+XX" or "De+XX" when d is 1
  const std::size_t epos = s.find('e');
  digits.clear();
  for (std::size_t i = 0; i < epos; ++i)
    if (s[i] != '.')
      digits += s[i];
  int x10 = 0;
  std::from_chars(s.data() + epos + (s[epos + 1] == '+' ? 2 : 1), s.data() + s.size(), x10);
  e = IsZero(x) ? 0 : x10 + 1;
}

// Ew.d: 0.ddd followed by the exponent; the zero before the point is dropped when the field
// is one character too narrow for it.
std::string RenderExponent(double x, int w, int d)
{
  if (!std::isfinite(x))
    return NonFinite(x, w);
  if (d < 1)
    return Asterisks(w);
  std::string digits;
  int e = 0;
  Significand(x, d, digits, e);
  const std::string sign = Negative(x) ? "-" : "";
  std::string s = sign + "0." + digits + ExponentText(e);
  if (static_cast<int>(s.size()) > w)
    s = sign + "." + digits + ExponentText(e);
  return RightAligned(s, w);
}

// ESw.d: one non-zero digit, the point, d digits and the exponent.
std::string RenderScientific(double x, int w, int d)
{
  if (!std::isfinite(x))
    return NonFinite(x, w);
  std::string digits;
  int e = 0;
  Significand(x, d + 1, digits, e);
  if (!IsZero(x))
    --e;
  const std::string sign = Negative(x) ? "-" : "";
  const std::string s = sign + digits.substr(0, 1) + "." + digits.substr(1) + ExponentText(e);
  return RightAligned(s, w);
}

std::string RenderGeneral(double x, int w, int d)
{
  std::string s;
  AppendGeneral(s, x, w, d);
  return s;
}

std::string RenderInteger(std::int64_t value, int w, int m)
{
  const bool negative = value < 0;
  const std::uint64_t magnitude = negative ? std::uint64_t{ 0 } - static_cast<std::uint64_t>(value)
                                           : static_cast<std::uint64_t>(value);
  std::string digits = (magnitude == 0 && m == 0) ? "" : std::to_string(magnitude);
  if (m > 0 && static_cast<int>(digits.size()) < m)
    digits.insert(0, static_cast<std::size_t>(m) - digits.size(), '0');
  return RightAligned((negative ? "-" : "") + digits, w);
}

std::string RenderText(std::string_view s, int w)
{
  if (w < 0)
    return std::string(s);
  const std::size_t width = static_cast<std::size_t>(w);
  if (s.size() >= width)
    return std::string(s.substr(0, width));
  return std::string(width - s.size(), ' ') + std::string(s);
}

std::string TenAsterisksIfOverflow(std::string s)
{
  if (s.find('*') != std::string::npos)
    return std::string(10, '*');
  return s;
}

// A real rendered by a parsed descriptor.
std::string RenderReal(double value, const EditDescriptor& e)
{
  switch (e.kind) {
    case EditKind::fixed:
      return RenderFixed(value, e.w, e.d);
    case EditKind::exponent:
      return RenderExponent(value, e.w, e.d);
    case EditKind::scientific:
      return RenderScientific(value, e.w, e.d);
    case EditKind::general:
      if (e.d < 0)
        return {};
      return RenderGeneral(value, e.w, e.d);
    case EditKind::integer: {
      // A real under I is rounded to the nearest integer, halves away from zero.
      const double rounded = std::round(value);
      if (!std::isfinite(rounded) || std::fabs(rounded) >= 9.2e18)
        return Asterisks(e.w);
      return RenderInteger(static_cast<std::int64_t>(rounded), e.w, e.d < 0 ? 1 : e.d);
    }
    case EditKind::text:
      return {};
  }
  return {};
}

} // namespace

// ---- Functions ---------------------------------------------------------------------------

std::string FormatReal(double value, std::string_view descriptor)
{
  const auto e = ParseDescriptor(descriptor);
  if (!e)
    return {};
  return RenderReal(value, *e);
}

std::string FormatRealTrimmed(double value, std::string_view descriptor)
{
  return std::string(TrimBlanks(FormatReal(value, descriptor)));
}

std::string FormatRealToFit(double value, std::string_view descriptor)
{
  const auto e = ParseDescriptor(descriptor);
  if (!e)
    return {};
  const auto fits = [](const std::string& s) { return s.find('*') == std::string::npos; };
  std::string s = RenderReal(value, *e);
  if (fits(s) || !std::isfinite(value) || e->kind == EditKind::text)
    return std::string(TrimBlanks(s));
  if (e->kind == EditKind::fixed)
    for (int d = e->d - 1; d >= 0; --d)
      if (s = RenderFixed(value, e->w, d); fits(s))
        return std::string(TrimBlanks(s));
  // ESw.d takes d + 6 characters, one more with a sign.
  for (int d = e->w - 6; d >= 1; --d)
    if (s = RenderScientific(value, e->w, d); fits(s))
      return std::string(TrimBlanks(s));
  EditDescriptor widest = *e;
  widest.w = MAX_FIELD;
  return std::string(TrimBlanks(RenderReal(value, widest)));
}

std::string FormatInteger(std::int64_t value, std::string_view descriptor)
{
  const auto e = ParseDescriptor(descriptor);
  if (!e)
    return {};
  switch (e->kind) {
    case EditKind::integer:
      return RenderInteger(value, e->w, e->d < 0 ? 1 : e->d);
    case EditKind::general:
      // G of an integer is Iw.
      return RenderInteger(value, e->w, 1);
    case EditKind::fixed:
    case EditKind::exponent:
    case EditKind::scientific:
      return RenderReal(static_cast<double>(value), *e);
    case EditKind::text:
      return {};
  }
  return {};
}

std::string FormatText(std::string_view s, std::string_view descriptor)
{
  const auto e = ParseDescriptor(descriptor);
  if (!e)
    return {};
  if (e->kind == EditKind::text || e->kind == EditKind::general)
    return RenderText(s, e->w);
  return {};
}

std::string IDoubleToString(double value, std::string_view descriptor)
{
  return TenAsterisksIfOverflow(FormatReal(value, descriptor));
}

std::string IntegerToString(std::int64_t value, std::string_view descriptor)
{
  return TenAsterisksIfOverflow(FormatInteger(value, descriptor));
}

// Gw.d of a real: fixed form in w - 4 characters and 4 blanks when the value rounded to d
// significant digits lies in [0.1, 10^d) or is zero, else Ew.d. Appends to `out` without
// allocating, as writers of large tables render millions of numbers by it. Both forms show the
// same d significant digits (rounding at d digits and at d - e decimals is the same rounding),
// so one conversion serves either.
void AppendGeneral(std::string& out, double x, int w, int d)
{
  if (!std::isfinite(x)) {
    out += NonFinite(x, w);
    return;
  }
  if (d < 1 || w < 1 || w > MAX_FIELD) {
    out.append(static_cast<std::size_t>(std::max(w, 0)), '*');
    return;
  }
  // d significant digits and the exponent e of the form 0.DDDDD x 10^e; zero is written as
  // 0.000 with d - 1 decimals, that is with e = 1.
  char digits[MAX_FIELD + 16];
  int e = 1;
  if (IsZero(x)) {
    std::fill_n(digits, d, '0');
  } else {
    char sci[MAX_FIELD + 16]; // "D.DDDDe+XX"
    const char* end =
      std::to_chars(sci, sci + sizeof sci, std::fabs(x), std::chars_format::scientific, d - 1).ptr;
    const char* e_at = std::find(static_cast<const char*>(sci), end, 'e');
    std::remove_copy(static_cast<const char*>(sci), e_at, digits, '.');
    std::from_chars(e_at + (e_at[1] == '+' ? 2 : 1), end, e);
    ++e;
  }

  char text[MAX_FIELD + 32];
  std::size_t n = 0;
  if (Negative(x))
    text[n++] = '-';
  const std::size_t zero_at = n; // where a zero before the point goes
  const bool fixed_form = e >= 0 && e <= d;
  if (fixed_form && e > 0) {
    n = std::copy_n(digits, e, text + n) - text;
    text[n++] = '.';
    n = std::copy_n(digits + e, d - e, text + n) - text;
  } else {
    text[n++] = '0';
    text[n++] = '.';
    n = std::copy_n(digits, d, text + n) - text;
  }
  if (!fixed_form)
    n += PutExponent(text + n, e);

  // The fixed form takes w - 4 characters and 4 blanks. A field too narrow for the zero before
  // the point loses the zero; one still too narrow is all asterisks.
  const std::size_t width = static_cast<std::size_t>(fixed_form ? std::max(w - 4, 0) : w);
  const bool leading_zero =
    !fixed_form || (text[zero_at] == '0' && text[zero_at + 1] == '.' && d - e > 0);
  if (n > width && leading_zero) {
    std::copy(text + zero_at + 1, text + n, text + zero_at);
    --n;
  }
  if ((fixed_form && w <= 4) || n > width) {
    out.append(static_cast<std::size_t>(w), '*');
    return;
  }
  out.append(width - n, ' ');
  out.append(text, n);
  if (fixed_form)
    out.append(4, ' ');
}

std::string_view TrimBlanks(std::string_view s)
{
  while (!s.empty() && (s.front() == ' ' || s.front() == '\0'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
    s.remove_suffix(1);
  return s;
}

} // namespace zolt::text
