/*
 * Opens a regular file and hands it out as fixed-width records. ReadRecord reads one line per call
 * and keeps the file offsets where the last two records began, so that StepBackTwo can seek back
 * to the earlier one and let a caller read again a line it looked ahead past. Open resets that
 * history and each step back clears it, so two more reads must come before the next step back.
 */
#include "collisions/record_file.h"

#include <cerrno>
#include <sys/stat.h>

namespace zolt::collisions {

OpenStatus RecordFile::Open(const std::string& path)
{
  Close();
  // A name with an embedded NUL counts as no file, because c_str would end the name at the NUL and
  // stat a different path.
  if (path.empty() || path.find('\0') != std::string::npos)
    return OpenStatus::no_file;
  struct stat info;
  if (stat(path.c_str(), &info) != 0)
    return (errno == ENOENT || errno == ENOTDIR) ? OpenStatus::no_file : OpenStatus::unreadable;
  // Only regular files: a device or a pipe could block or never end.
  if (!S_ISREG(info.st_mode))
    return OpenStatus::no_file;
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr)
    return errno == ENOENT ? OpenStatus::no_file : OpenStatus::unreadable;
  known_starts_ = 0;
  records_read_ = 0;
  return OpenStatus::opened;
}

void RecordFile::Close()
{
  if (file_ != nullptr)
    std::fclose(file_);
  file_ = nullptr;
}

bool RecordFile::ReadRecord(std::string& record)
{
  record.clear();
  if (file_ == nullptr || records_read_ >= MAX_RECORDS)
    return false;
  const std::int64_t start = ftello(file_);
  if (start < 0)
    return false;
  // Keep one character beyond the record length, so that a CR just before the LF of a line
  // of exactly 256 characters is recognised as part of the line end.
  std::size_t length = 0;
  bool any = false;
  int c;
  while ((c = getc_unlocked(file_)) != EOF) {
    any = true;
    if (c == '\n')
      break;
    // At most 257 characters are kept, but length keeps counting, so it still tells how long the
    // line really was.
    if (length <= RECORD_LENGTH)
      record.push_back(static_cast<char>(c));
    ++length;
  }
  if (std::ferror(file_) || !any)
    return false;
  // Example: 256 characters and then CR LF give length 257, and the kept 257th character is the
  // CR, which is dropped. A 300-character line keeps a 257th character that is not a CR, and the
  // resize below cuts it.
  if (length <= RECORD_LENGTH + 1 && !record.empty() && record.back() == '\r')
    record.pop_back();
  record.resize(RECORD_LENGTH, ' ');
  // The older offset is the one StepBackTwo seeks to.
  starts_[0] = starts_[1];
  starts_[1] = start;
  if (known_starts_ < 2)
    ++known_starts_;
  ++records_read_;
  return true;
}

bool RecordFile::StepBackTwo()
{
  if (file_ == nullptr || known_starts_ < 2)
    return false;
  if (fseeko(file_, starts_[0], SEEK_SET) != 0)
    return false;
  known_starts_ = 0;
  records_read_ -= 2;
  return true;
}

std::string_view StripBlanks(std::string_view s)
{
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos)
    return {};
  const std::size_t last = s.find_last_not_of(' ');
  return s.substr(first, last - first + 1);
}

std::string_view TrimTrailingBlanks(std::string_view s)
{
  const std::size_t last = s.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view{} : s.substr(0, last + 1);
}

} // namespace zolt::collisions
