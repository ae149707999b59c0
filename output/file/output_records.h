//! \file The records of the output file: texts and numbers by their descriptors, TABs between
//! fields, CR LF after each record.
#ifndef ZOLT_OUTPUT_FILE_OUTPUT_RECORDS_H
#define ZOLT_OUTPUT_FILE_OUTPUT_RECORDS_H

#include <cstdint>
#include <string>
#include <string_view>

namespace zolt::output {

class ReplacingFile;

// ---- Types -------------------------------------------------------------------------------

//! Builds the records of the output file and hands them to the file a megabyte at a time.
//! Each call appends to the record being built; EndRecord closes it.
class OutputRecords
{
public:
  explicit OutputRecords(ReplacingFile& file);
  OutputRecords(const OutputRecords&) = delete;
  OutputRecords& operator=(const OutputRecords&) = delete;

  //! A: the text with its full length.
  void Text(std::string_view s) { buffer_ += s; }
  //! Aw: the first w characters of the text, or the text right-aligned in w characters.
  void TextInField(std::string_view s, int w);
  //! `s` followed by blanks up to `w` characters (a longer text is kept whole).
  void TextPadded(std::string_view s, int w);
  void Tab() { buffer_ += '\t'; }
  //! Gw.d of a real.
  void General(double x, int w, int d);
  //! Gw.d of a real without its leading and trailing blanks.
  void GeneralTrimmed(double x, int w, int d);
  //! Iw of an integer.
  void Integer(std::int64_t value, int w);

  //! Ends the record being built (CR LF).
  void EndRecord();
  //! A record of the text alone.
  void Record(std::string_view s)
  {
    Text(s);
    EndRecord();
  }
  //! `count` empty records.
  void EmptyRecords(int count);
  //! Hands what is built to the file.
  void Flush();

private:
  ReplacingFile& file_;
  std::string buffer_;
};

// ---- Functions ---------------------------------------------------------------------------

//! One record: x, a TAB and y, each in G12.5 without surrounding blanks.
void WriteXYRow(OutputRecords& out, double x, double y);
//! One record: x, TAB, y, TAB, e, each in G12.5 without surrounding blanks.
void WriteXYErrorRow(OutputRecords& out, double x, double y, double e);

} // namespace zolt::output

#endif
