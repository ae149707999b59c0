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
  ok,          //!< every requested value was read
  end_of_data, //!< the records ran out before the last requested value
  bad_value,   //!< a field that should hold a number does not
};

//! List-directed reading from a sequence of records (lines). Values are separated by blanks,
//! TABs or commas. Like a Fortran READ, each Read... call starts on a new record and goes on to
//! further records while it needs values; whatever follows the last value it needs on its
//! last record is ignored.
class ListReader
{
public:
  //! `next_record` yields the next record and returns false at the end of the data.
  explicit ListReader(std::function<bool(std::string&)> next_record);

  //! Reads values.size() reals. Values read before a failure are stored.
  ReadStatus ReadReals(std::span<double> values);
  //! Reads values.size() integers.
  ReadStatus ReadIntegers(std::span<std::int32_t> values);
  //! Reads one whole record (without trailing blanks and line-end characters).
  ReadStatus ReadLine(std::string& line);
  //! Number of records taken so far.
  int RecordsRead() const { return records_read_; }

private:
  bool NextField(std::string& field, ReadStatus& status);

  std::function<bool(std::string&)> next_record_;
  std::string record_;
  std::size_t position_ = 0;
  bool have_record_ = false;
  int records_read_ = 0;
  int repeat_left_ = 0;
  std::string repeat_value_;
  bool slash_seen_ = false;
};

// ---- Functions ---------------------------------------------------------------------------

//! Reads up to values.size() reals from one record only; returns how many were read before
//! the record ended or a field was not a number. Text after the needed numbers is ignored.
int ReadRealsFromRecord(std::string_view record, std::span<double> values);

//! The shortest decimal rendering of `value` that ReadReals reads back to the same double.
std::string WriteReal(double value);

} // namespace zolt::text

#endif
