//! \file Sequential reading of a cross-section file as 256-character records.
#ifndef ZOLT_COLLISIONS_RECORD_FILE_H
#define ZOLT_COLLISIONS_RECORD_FILE_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace zolt::collisions {

// ---- Types -------------------------------------------------------------------------------

//! Outcome of opening a file for reading.
enum class OpenStatus
{
  opened,     //!< ready to read
  no_file,    //!< the name names no regular file (missing, empty name, a directory, a device)
  unreadable, //!< the file exists but cannot be opened
};

//! A text file read record by record. Each record is one line without its LF or CR LF end,
//! cut after 256 characters and padded with blanks to 256. A last line without a line end is
//! a record too. Records beyond MAX_RECORDS cannot be read (a read error), so line numbers
//! always fit an int32.
class RecordFile
{
public:
  static constexpr int RECORD_LENGTH = 256;
  static constexpr std::int32_t MAX_RECORDS = 2147483000;

  RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  ~RecordFile() { Close(); }

  //! Opens `path` for reading; never creates a file.
  OpenStatus Open(const std::string& path);
  void Close();

  //! Reads the next record into `record`; false at the end of the file or on a read error.
  bool ReadRecord(std::string& record);
  //! Moves back by the last two records read, so that the next read returns again the record
  //! before the last one. False (and nothing moves) when fewer than two records were read
  //! since opening or since the last step back.
  bool StepBackTwo();

private:
  std::FILE* file_ = nullptr;
  std::int64_t starts_[2] = { 0, 0 }; //!< file offsets of the last two records read
  int known_starts_ = 0;
  std::int64_t records_read_ = 0;
};

// ---- Functions ---------------------------------------------------------------------------

//! `s` without leading and trailing blanks (blanks only; TABs are kept).
std::string_view StripBlanks(std::string_view s);
//! `s` without trailing blanks.
std::string_view TrimTrailingBlanks(std::string_view s);
//! True when `line` begins, in column 1, with `keyword`.
inline bool StartsWith(std::string_view line, std::string_view keyword)
{
  return line.substr(0, keyword.size()) == keyword;
}
inline bool Contains(std::string_view line, std::string_view part)
{
  return line.find(part) != std::string_view::npos;
}

} // namespace zolt::collisions

#endif
