#include "output/file/replacing_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zolt::output {

namespace fs = std::filesystem;

namespace {

//! Writes `data` at `offset`; returns how many bytes were written (errno tells why when that
//! is fewer than all).
std::size_t WriteAt(int fd, std::string_view data, off_t offset)
{
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::pwrite(fd, data.data() + done, data.size() - done, offset + off_t(done));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}

//! The whole content of the file open on `fd`; false (errno set) when it cannot be read.
bool ReadAll(int fd, std::string& content)
{
  content.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, off_t(content.size()));
    if (n == 0)
      return true;
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    content.append(buffer, static_cast<std::size_t>(n));
  }
}

} // namespace

ReplacingFile::~ReplacingFile()
{
  Discard();
}

void ReplacingFile::Fail(int error_number)
{
  if (error_.empty())
    error_ = std::strerror(error_number);
}

void ReplacingFile::FailNotRegular(unsigned mode)
{
  if (!error_.empty())
    return;
  const char* kind = "a special file";
  if (S_ISFIFO(mode))
    kind = "a named pipe";
  else if (S_ISCHR(mode) || S_ISBLK(mode))
    kind = "a device";
  else if (S_ISSOCK(mode))
    kind = "a socket";
  error_ = std::string("Not a regular file but ") + kind;
}

bool ReplacingFile::Open(const std::string& path)
{
  Discard();
  error_.clear();
  if (path.empty()) {
    Fail(ENOENT);
    return false;
  }
  // Through a link, the file it names is replaced, not the link.
  std::error_code ec;
  fs::path destination = path;
  if (fs::is_symlink(destination, ec))
    destination = fs::weakly_canonical(destination, ec);
  if (ec)
    destination = path;

  struct stat old_file;
  const bool exists = ::stat(destination.c_str(), &old_file) == 0;
  if (exists && S_ISDIR(old_file.st_mode)) {
    Fail(EISDIR);
    return false;
  }
  // A pipe would hold the save until some process reads it; a device is no file to keep.
  if (exists && !S_ISREG(old_file.st_mode)) {
    FailNotRegular(old_file.st_mode);
    return false;
  }
  // A file its owner protected from writing stays protected.
  if (exists && ::access(destination.c_str(), W_OK) != 0) {
    Fail(errno);
    return false;
  }

  const fs::path folder = destination.has_parent_path() ? destination.parent_path() : fs::path(".");
  std::string pattern = (folder / destination.filename()).string() + ".XXXXXX";
  fd_ = ::mkstemp(pattern.data());
  if (fd_ < 0) {
    // A folder that refuses new files may still hold a file its user may write: that file is
    // then written in place, as the user expects of a writable file.
    if (exists && (errno == EACCES || errno == EPERM))
      return OpenInPlace(destination.string());
    Fail(errno);
    return false;
  }
  temp_path_ = pattern;
  path_ = destination.string();
  // mkstemp gives 0600: the file gets the old file's permissions, or those of a new file.
  mode_t mode = 0;
  if (exists) {
    mode = old_file.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd_, mode) != 0) {
    Fail(errno);
    Discard();
    return false;
  }
  return true;
}

bool ReplacingFile::OpenInPlace(const std::string& destination)
{
  // Read access too: the old bytes are read back before they are overwritten. The kind is
  // checked again on the open descriptor, since the name may have changed since the check.
  fd_ = ::open(destination.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) {
    Fail(errno);
    return false;
  }
  struct stat info;
  if (::fstat(fd_, &info) != 0) {
    Fail(errno);
  } else if (!S_ISREG(info.st_mode)) {
    FailNotRegular(info.st_mode);
  } else {
    path_ = destination;
    in_place_ = true;
    return true;
  }
  Discard();
  return false;
}

void ReplacingFile::Write(std::string_view data)
{
  if (fd_ < 0 || !error_.empty())
    return;
  if (in_place_) {
    pending_ += data;
    return;
  }
  while (!data.empty()) {
    const ssize_t n = ::write(fd_, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR)
        continue;
      Fail(errno);
      return;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool ReplacingFile::CommitInPlace()
{
  std::string old_content;
  if (!ReadAll(fd_, old_content)) {
    Fail(errno);
    return false;
  }
  // A full disk may show only when the data reach it.
  const std::size_t written = WriteAt(fd_, pending_, 0);
  if (written == pending_.size() && ::ftruncate(fd_, off_t(pending_.size())) == 0 &&
      ::fsync(fd_) == 0)
    return true;
  Fail(errno);
  // Only the bytes the new content reached were changed; the size is set back as well.
  const std::size_t changed = std::min(written, old_content.size());
  WriteAt(fd_, std::string_view(old_content).substr(0, changed), 0);
  ::ftruncate(fd_, off_t(old_content.size()));
  ::fsync(fd_);
  return false;
}

bool ReplacingFile::Commit()
{
  if (fd_ < 0) {
    Fail(EBADF);
    return false;
  }
  if (in_place_) {
    if (error_.empty())
      CommitInPlace();
  } else if (error_.empty() && ::fsync(fd_) != 0) {
    // A full disk may show only when the data reach it.
    Fail(errno);
  }
  if (::close(fd_) != 0)
    Fail(errno);
  fd_ = -1;
  if (error_.empty() && !temp_path_.empty() && std::rename(temp_path_.c_str(), path_.c_str()) != 0)
    Fail(errno);
  if (!error_.empty()) {
    Discard();
    return false;
  }
  temp_path_.clear();
  pending_.clear();
  in_place_ = false;
  return true;
}

void ReplacingFile::Discard()
{
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_path_.empty()) {
    ::unlink(temp_path_.c_str());
    temp_path_.clear();
  }
  pending_.clear();
  pending_.shrink_to_fit();
  in_place_ = false;
}

} // namespace zolt::output
