//! \file Free-format (list-directed) reading and writing of numbers and lines.
#ifndef ZOLT_TEXT_FREE_FORMAT_H
#define ZOLT_TEXT_FREE_FORMAT_H

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace zolt::text {

// ---- Types -------------------------------------------------------------------------------

//! Outcome of one list-directed read.
enum class ReadStatus
{
  ok,          //!< every requested value was read (or a slash ended the read)
  end_of_data, //!< the records ran out before the last requested value
  bad_value,   //!< a field that should hold a number does not
};

//! List-directed reading from a sequence of records (lines). Values are separated by blanks,
//! TABs, carriage returns or commas. Like a Fortran READ, each Read... call starts on a new
//! record and goes on to further records while it needs values (blank records are passed
//! over); whatever follows the last value it needs on its last record is ignored.
//! Besides plain values a record may hold:
//! - an empty value (two commas with only blanks between them, or a comma opening the read):
//!   the value it stands for is left unchanged;
//! - a repeat count, r*c for r copies of c and r* for r empty values (r >= 1);
//! - a slash: it ends the read; the values not yet read are left unchanged and the call still
//!   succeeds (ItemsTaken() then says how far it got), so "1.5e-5 / mass ratio" is one value.
class ListReader
{
public:
  //! `next_record` yields the next record and returns false at the end of the data.
  explicit ListReader(std::function<bool(std::string&)> next_record);

  //! Reads values.size() reals. Values read before a failure are stored.
  ReadStatus ReadReals(std::span<double> values);
  //! Reads values.size() integers (optional sign and digits only, 32-bit range).
  ReadStatus ReadIntegers(std::span<std::int32_t> values);
  //! Reads one whole record (without trailing blanks and line-end characters).
  ReadStatus ReadLine(std::string& line);
  //! Number of records taken so far.
  int RecordsRead() const { return records_read_; }
  //! Number of values (empty ones included) that the last Read... call took; less than the
  //! number requested when a slash or a failure ended it.
  int ItemsTaken() const { return items_taken_; }

private:
  ReadStatus ReadValues(std::size_t count,
                        const std::function<bool(std::size_t, std::string_view)>& store);

  std::function<bool(std::string&)> next_record_;
  std::string record_;
  std::size_t position_ = 0;
  bool have_record_ = false;
  int records_read_ = 0;
  int items_taken_ = 0;
};

// ---- Functions ---------------------------------------------------------------------------

//! Reads up to values.size() reals from one record only; returns how many were read before
//! the record ended, a slash came or a field was not a number. Text after the needed numbers
//! is ignored. Empty values and repeat counts behave as in ListReader (an empty value counts
//! and leaves its value unchanged).
int ReadRealsFromRecord(std::string_view record, std::span<double> values);

//! One free-format number: optional sign, digits with an optional decimal point, and an
//! optional exponent written with E, D or Q (either case) or as a bare sign ("0.1-119");
//! also Inf, Infinity and NaN in any case. A value below the smallest normal double reads as
//! a zero of its sign (the program runs with denormals as zero); one above the largest double
//! is refused. Returns false, leaving `value` alone, on anything else.
bool ParseReal(std::string_view token, double& value);
//! One free-format integer: optional sign and digits, within the 32-bit range.
bool ParseInteger(std::string_view token, std::int32_t& value);

//! The shortest decimal rendering of `value` that ReadReals reads back to the same double
//! ("0.1", "1e+18", "-0"); NaN and infinities as "NaN", "Infinity" and "-Infinity"; a
//! denormal, which the program takes as zero, as "0" or "-0".
std::string WriteReal(double value);

//! A list-directed output record: one blank, `text` with its full length, then each integer
//! right-aligned in 12 characters. With no text and no integers the record is empty.
std::string ListDirectedRecord(std::string_view text, std::span<const std::int32_t> integers = {});

} // namespace zolt::text

#endif
