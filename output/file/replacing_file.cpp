#include "output/file/replacing_file.h"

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

ReplacingFile::~ReplacingFile()
{
  Discard();
}

void ReplacingFile::Fail(int error_number)
{
  if (error_.empty())
    error_ = std::strerror(error_number);
}

bool ReplacingFile::Open(const std::string& path)
{
  Discard();
  error_.clear();
  sync_ = false;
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
  // A file its owner protected from writing stays protected.
  if (exists && ::access(destination.c_str(), W_OK) != 0) {
    Fail(errno);
    return false;
  }

  // A device or a pipe is no file to replace: it takes the data as they come.
  if (exists && !S_ISREG(old_file.st_mode))
    return OpenDirectly(destination.string(), false);

  const fs::path folder = destination.has_parent_path() ? destination.parent_path() : fs::path(".");
  std::string pattern = (folder / destination.filename()).string() + ".XXXXXX";
  fd_ = ::mkstemp(pattern.data());
  if (fd_ < 0) {
    // A folder that refuses new files may still hold a file its user may write: that file is
    // then written in place, as the user expects of a writable file.
    if (exists && (errno == EACCES || errno == EPERM))
      return OpenDirectly(destination.string(), true);
    Fail(errno);
    return false;
  }
  temp_path_ = pattern;
  path_ = destination.string();
  sync_ = true;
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

bool ReplacingFile::OpenDirectly(const std::string& destination, bool sync)
{
  fd_ = ::open(destination.c_str(), O_WRONLY | O_TRUNC);
  if (fd_ < 0) {
    Fail(errno);
    return false;
  }
  path_ = destination;
  sync_ = sync;
  return true;
}

void ReplacingFile::Write(std::string_view data)
{
  if (fd_ < 0 || !error_.empty())
    return;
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

bool ReplacingFile::Commit()
{
  if (fd_ < 0) {
    Fail(EBADF);
    return false;
  }
  // A full disk may show only when the data reach it (a device or pipe need not sync).
  if (error_.empty() && sync_ && ::fsync(fd_) != 0)
    Fail(errno);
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
}

} // namespace zolt::output
