#include "text/free_format.h"

#include <bit>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <system_error>
#include <utility>

namespace zolt::text {

namespace {

// ---- Scanning ----------------------------------------------------------------------------

// A well-formed decimal number (sign, digits, point, exponent) to the nearest double. The C
// library's strtod rounds once on every target; libstdc++'s from_chars rounds twice through
// the x87 registers of 32-bit x86 and then reads some numbers one ulp off. The "C" locale
// keeps the point the decimal separator whatever locale the program runs in.
std::errc ReadDecimal(const std::string& text, double& value)
{
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
  char* end = nullptr;
  errno = 0;
  value = strtod_l(text.c_str(), &end, c_locale);
  if (end != text.c_str() + text.size())
    return std::errc::invalid_argument;
  return errno == ERANGE ? std::errc::result_out_of_range : std::errc();
}

enum class ItemKind
{
  value,      // a token, possibly with a repeat count
  empty,      // an empty value between two commas
  slash,      // the end of the read
  record_end, // nothing more on this record
};

// Blanks: space, TAB, the line-end characters and NUL (unwritten fixed-text characters).
bool IsSeparatorBlank(char c)
{
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0' || c == '\f' || c == '\v';
}

bool EndsToken(char c)
{
  return IsSeparatorBlank(c) || c == ',' || c == '/';
}

// The next item of `record` from `position`. `comma_open` is true while a comma (or the start
// of the read) waits for its value: a further comma then stands for an empty value. The end of
// a record counts as a blank, so it neither opens nor closes a comma.
ItemKind NextItem(std::string_view record,
                  std::size_t& position,
                  bool& comma_open,
                  std::string_view& token)
{
  while (true) {
    while (position < record.size() && IsSeparatorBlank(record[position]))
      ++position;
    if (position >= record.size())
      return ItemKind::record_end;
    const char c = record[position];
    if (c == ',') {
      ++position;
      if (comma_open)
        return ItemKind::empty;
      comma_open = true;
      continue;
    }
    if (c == '/') {
      ++position;
      return ItemKind::slash;
    }
    const std::size_t start = position;
    while (position < record.size() && !EndsToken(record[position]))
      ++position;
    token = record.substr(start, position - start);
    comma_open = false;
    return ItemKind::value;
  }
}

// Splits "r*c" into its repeat count and value ("r*" gives an empty value). A token without a
// leading count is one copy of itself. False for a count of 0.
bool SplitRepeat(std::string_view token, std::size_t& repeat, std::string_view& value)
{
  const std::size_t star = token.find('*');
  repeat = 1;
  value = token;
  if (star == std::string_view::npos || star == 0)
    return true;
  std::size_t count = 0;
  for (std::size_t i = 0; i < star; ++i) {
    const char c = token[i];
    if (c < '0' || c > '9')
      return true; // not a repeat count; the token then fails as a number
    count = std::min<std::size_t>(count * 10 + static_cast<std::size_t>(c - '0'), 1u << 30);
  }
  if (count == 0)
    return false;
  repeat = count;
  value = token.substr(star + 1);
  return true;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i])
      return false;
  }
  return true;
}

// The program runs with denormals-are-zero: a denormal is read and written as a zero of its
// sign, whatever the floating-point mode (the conversions print a denormal as 0 under it).
bool IsDenormal(double x)
{
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  return (bits & 0x7ff0000000000000u) == 0 && (bits & 0x000fffffffffffffu) != 0;
}

bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}

// Store callback for a span of values.
template<typename T>
auto StoreInto(std::span<T> values, bool (*parse)(std::string_view, T&))
{
  return [values, parse](std::size_t i, std::string_view token) { return parse(token, values[i]); };
}

} // namespace

// ---- Numbers -----------------------------------------------------------------------------

bool ParseReal(std::string_view token, double& value)
{
  std::string_view s = token;
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (EqualsIgnoringCase(s, "inf") || EqualsIgnoringCase(s, "infinity")) {
    value =
      negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
  }
  if (EqualsIgnoringCase(s, "nan")) {
    value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }

  // Mantissa: digits with at most one point, at least one digit. `leading` is the power of
  // ten of the first non-zero digit, without the exponent.
  std::string normal = negative ? "-" : "";
  std::size_t i = 0;
  int digits = 0;
  int integer_digits = 0;
  int fraction_digits = 0;
  bool point = false;
  int first_nonzero_integer = -1;  // index among the integer digits
  int first_nonzero_fraction = -1; // 1 for the first digit after the point
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (IsDigit(c)) {
      ++digits;
      if (point) {
        ++fraction_digits;
        if (c != '0' && first_nonzero_integer < 0 && first_nonzero_fraction < 0)
          first_nonzero_fraction = fraction_digits;
      } else {
        if (c != '0' && first_nonzero_integer < 0)
          first_nonzero_integer = integer_digits;
        ++integer_digits;
      }
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    normal += c;
  }
  if (digits == 0)
    return false;

  // Exponent: a letter E, D or Q with an optional sign, or a bare sign; then digits.
  long exponent = 0;
  if (i < s.size()) {
    const char c = s[i];
    if (c == 'e' || c == 'E' || c == 'd' || c == 'D' || c == 'q' || c == 'Q')
      ++i;
    else if (c != '+' && c != '-')
      return false;
    bool exponent_negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
      exponent_negative = s[i] == '-';
      ++i;
    }
    if (i >= s.size())
      return false;
    for (; i < s.size(); ++i) {
      if (!IsDigit(s[i]))
        return false;
      exponent = std::min(exponent * 10 + (s[i] - '0'), 100000L);
    }
    if (exponent_negative)
      exponent = -exponent;
    normal += 'e';
    normal += std::to_string(exponent);
  }

  double parsed = 0.0;
  const std::errc status = ReadDecimal(normal, parsed);
  if (status == std::errc::invalid_argument)
    return false;
  if (status == std::errc::result_out_of_range) {
    // Too small for a double reads as zero; too large is no value.
    const long leading = first_nonzero_integer >= 0 ? integer_digits - first_nonzero_integer - 1
                                                    : -first_nonzero_fraction;
    const long magnitude = exponent + leading;
    if (magnitude > 0)
      return false;
    value = negative ? -0.0 : 0.0;
    return true;
  }
  value = IsDenormal(parsed) ? (negative ? -0.0 : 0.0) : parsed;
  return true;
}

bool ParseInteger(std::string_view token, std::int32_t& value)
{
  std::string_view s = token;
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty())
    return false;
  std::int64_t magnitude = 0;
  for (char c : s) {
    if (!IsDigit(c))
      return false;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > std::int64_t{ 1 } << 32)
      return false;
  }
  const std::int64_t v = negative ? -magnitude : magnitude;
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
    return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

std::string WriteReal(double value)
{
  if (std::isnan(value))
    return "NaN";
  if (std::isinf(value))
    return value < 0 ? "-Infinity" : "Infinity";
  if (IsDenormal(value))
    return std::signbit(value) ? "-0" : "0";
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string ListDirectedRecord(std::string_view text, std::span<const std::int32_t> integers)
{
  if (text.empty() && integers.empty())
    return {};
  std::string record = " ";
  record += text;
  for (const std::int32_t n : integers) {
    const std::string digits = std::to_string(n);
    record.append(digits.size() < 12 ? 12 - digits.size() : 0, ' ');
    record += digits;
  }
  return record;
}

int ReadRealsFromRecord(std::string_view record, std::span<double> values)
{
  // A reader over this record alone: its end ends the read, as a slash or a bad field does.
  bool given = false;
  ListReader reader([&given, record](std::string& next) {
    if (given)
      return false;
    given = true;
    next.assign(record);
    return true;
  });
  reader.ReadReals(values);
  return reader.ItemsTaken();
}

// ---- ListReader --------------------------------------------------------------------------

ListReader::ListReader(std::function<bool(std::string&)> next_record)
  : next_record_(std::move(next_record))
{
}

ReadStatus ListReader::ReadValues(std::size_t count,
                                  const std::function<bool(std::size_t, std::string_view)>& store)
{
  // Every read starts on a new record; the rest of the previous one is dropped.
  have_record_ = false;
  items_taken_ = 0;
  if (count == 0) {
    // An empty list still takes its record.
    if (!next_record_ || !next_record_(record_))
      return ReadStatus::end_of_data;
    ++records_read_;
    return ReadStatus::ok;
  }
  bool comma_open = true;
  std::size_t taken = 0;
  while (taken < count) {
    if (!have_record_) {
      if (!next_record_ || !next_record_(record_))
        return ReadStatus::end_of_data;
      have_record_ = true;
      position_ = 0;
      ++records_read_;
    }
    std::string_view token;
    const ItemKind kind = NextItem(record_, position_, comma_open, token);
    if (kind == ItemKind::record_end) {
      have_record_ = false;
      continue;
    }
    if (kind == ItemKind::slash)
      break;
    if (kind == ItemKind::empty) {
      ++taken;
      items_taken_ = static_cast<int>(taken);
      continue;
    }
    std::size_t repeat = 1;
    std::string_view text;
    if (!SplitRepeat(token, repeat, text))
      return ReadStatus::bad_value;
    for (std::size_t k = 0; k < repeat && taken < count; ++k) {
      if (!text.empty() && !store(taken, text))
        return ReadStatus::bad_value;
      ++taken;
      items_taken_ = static_cast<int>(taken);
    }
  }
  have_record_ = false;
  return ReadStatus::ok;
}

ReadStatus ListReader::ReadReals(std::span<double> values)
{
  return ReadValues(values.size(), StoreInto<double>(values, &ParseReal));
}

ReadStatus ListReader::ReadIntegers(std::span<std::int32_t> values)
{
  return ReadValues(values.size(), StoreInto<std::int32_t>(values, &ParseInteger));
}

ReadStatus ListReader::ReadLine(std::string& line)
{
  have_record_ = false;
  items_taken_ = 0;
  if (!next_record_ || !next_record_(record_))
    return ReadStatus::end_of_data;
  ++records_read_;
  std::size_t n = record_.size();
  while (n > 0 && IsSeparatorBlank(record_[n - 1]))
    --n;
  line.assign(record_, 0, n);
  return ReadStatus::ok;
}

} // namespace zolt::text
