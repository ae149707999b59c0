/*
 * Builds the output file's text in a single string: every call appends to it, and EndRecord adds
 * CR LF and hands the buffer to the ReplacingFile once it holds FLUSH_SIZE bytes. Write errors are
 * not seen here; the file keeps them for Commit. Flush must be called once at the end to pass on
 * whatever remains.
 */
#include "output/file/output_records.h"

#include "output/file/replacing_file.h"
#include "text/number_format.h"

namespace zolt::output {

namespace {

constexpr std::size_t FLUSH_SIZE = std::size_t{ 1 } << 20; //!< [bytes] handed to the file at once

} // namespace

OutputRecords::OutputRecords(ReplacingFile& file)
  : file_(file)
{
  // This leaves a quarter megabyte of room past FLUSH_SIZE for the record that crosses it.
  buffer_.reserve(FLUSH_SIZE + FLUSH_SIZE / 4);
}

void OutputRecords::TextInField(std::string_view s, int w)
{
  // The descriptor is built from the width, so w = 12 gives "A12".
  buffer_ += text::FormatText(s, "A" + std::to_string(w));
}

void OutputRecords::TextPadded(std::string_view s, int w)
{
  buffer_ += s;
  if (s.size() < static_cast<std::size_t>(w))
    buffer_.append(static_cast<std::size_t>(w) - s.size(), ' ');
}

void OutputRecords::General(double x, int w, int d)
{
  text::AppendGeneral(buffer_, x, w, d);
}

void OutputRecords::GeneralTrimmed(double x, int w, int d)
{
  // Only the newly appended field is trimmed: for example, "   1.2345   " becomes "1.2345", and
  // text before `start` is untouched.
  const std::size_t start = buffer_.size();
  text::AppendGeneral(buffer_, x, w, d);
  std::size_t first = start;
  while (first < buffer_.size() && buffer_[first] == ' ')
    ++first;
  buffer_.erase(start, first - start);
  while (buffer_.size() > start && buffer_.back() == ' ')
    buffer_.pop_back();
}

void OutputRecords::Integer(std::int64_t value, int w)
{
  buffer_ += text::FormatInteger(value, "I" + std::to_string(w));
}

void OutputRecords::EndRecord()
{
  buffer_ += "\r\n";
  // Flushing only here means that each chunk handed to the file ends with a whole record.
  if (buffer_.size() >= FLUSH_SIZE)
    Flush();
}

void OutputRecords::EmptyRecords(int count)
{
  for (int k = 0; k < count; ++k)
    EndRecord();
}

void OutputRecords::Flush()
{
  file_.Write(buffer_);
  buffer_.clear();
}

void WriteXYRow(OutputRecords& out, double x, double y)
{
  out.GeneralTrimmed(x, 12, 5);
  out.Tab();
  out.GeneralTrimmed(y, 12, 5);
  out.EndRecord();
}

void WriteXYErrorRow(OutputRecords& out, double x, double y, double e)
{
  out.GeneralTrimmed(x, 12, 5);
  out.Tab();
  out.GeneralTrimmed(y, 12, 5);
  out.Tab();
  out.GeneralTrimmed(e, 12, 5);
  out.EndRecord();
}

} // namespace zolt::output
