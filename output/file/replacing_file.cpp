#include "output/file/replacing_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "text/utf8_cut.h"

namespace zolt::output {

namespace fs = std::filesystem;

namespace {

constexpr int MAX_LINKS = 40; //!< links followed in a row, as many as the system follows
constexpr std::string_view TEMPORARY_SUFFIX = ".XXXXXX";

//! Follows `path` through symbolic links, as opening it would, to the name of the file it
//! stands for, which need not exist (a dangling link names the file it would create). Returns
//! 0, or the error that opening it would give (ELOOP for a loop).
int ResolveLinks(std::string& path)
{
  for (int links = 0;; ++links) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
      return 0;
    if (links == MAX_LINKS)
      return ELOOP;
    std::error_code ec;
    const fs::path target = fs::read_symlink(path, ec);
    if (ec)
      return ec.value();
    const fs::path link(path);
    path = target.is_absolute() || !link.has_parent_path() ? target.string()
                                                           : (link.parent_path() / target).string();
  }
}

//! The mkstemp pattern of a new file beside `name` in `folder`: "<name>.XXXXXX", with the name
//! shortened (never inside a character) where the folder takes no name that long.
std::string TemporaryPattern(const fs::path& folder, const std::string& name)
{
  long name_max = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  if (name_max <= 0)
    name_max = NAME_MAX;
  const std::size_t room =
    std::max<std::size_t>(static_cast<std::size_t>(name_max), TEMPORARY_SUFFIX.size() + 1) -
    TEMPORARY_SUFFIX.size();
  return (folder / (std::string(text::CutAtCharacter(name, room)) + std::string(TEMPORARY_SUFFIX)))
    .string();
}

//! Reads `size` bytes from `offset` into `data`; false (errno set) when fewer can be read.
bool ReadAt(FileOperations& operations, int fd, char* data, std::size_t size, off_t offset)
{
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = operations.ReadAt(fd, data + done, size - done, offset + off_t(done));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      if (n == 0)
        errno = EIO; // the file is shorter than it was a moment ago
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

//! The whole content of the file `path` into `content`; false (errno set) when it cannot be
//! read.
bool ReadWholeFile(FileOperations& operations, const std::string& path, std::string& content)
{
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    return false;
  bool read = false;
  struct stat info;
  if (::fstat(fd, &info) == 0) {
    try {
      content.resize(static_cast<std::size_t>(info.st_size));
      read = ReadAt(operations, fd, content.data(), content.size(), 0);
    } catch (const std::bad_alloc&) {
      errno = ENOMEM;
    } catch (const std::length_error&) {
      errno = ENOMEM;
    }
  }
  const int error = errno;
  ::close(fd);
  errno = error;
  return read;
}

} // namespace

int FileOperations::MakeTemporary(char* pattern)
{
  return ::mkstemp(pattern);
}

ssize_t FileOperations::Write(int fd, const char* data, std::size_t size)
{
  return ::write(fd, data, size);
}

ssize_t FileOperations::WriteAt(int fd, const char* data, std::size_t size, off_t offset)
{
  return ::pwrite(fd, data, size, offset);
}

ssize_t FileOperations::ReadAt(int fd, char* data, std::size_t size, off_t offset)
{
  return ::pread(fd, data, size, offset);
}

int FileOperations::Sync(int fd)
{
  return ::fsync(fd);
}

int FileOperations::Truncate(int fd, off_t length)
{
  return ::ftruncate(fd, length);
}

int FileOperations::Close(int fd)
{
  return ::close(fd);
}

int FileOperations::Rename(const char* from, const char* to)
{
  return std::rename(from, to);
}

FileOperations& SystemFileOperations()
{
  static FileOperations system;
  return system;
}

ReplacingFile::ReplacingFile()
  : operations_(&SystemFileOperations())
{
}

ReplacingFile::ReplacingFile(FileOperations& operations)
  : operations_(&operations)
{
}

ReplacingFile::~ReplacingFile()
{
  Discard();
}

void ReplacingFile::Fail(int error_number)
{
  if (error_.empty())
    error_ = std::strerror(error_number);
}

void ReplacingFile::SayWhatTheFileHolds(const std::string& what)
{
  error_ += "; " + what;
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
  // Through a link, the file it names is written, not the link; a dangling link's target is
  // created, as a shell's "> name" would.
  std::string resolved = path;
  if (const int error = ResolveLinks(resolved); error != 0) {
    Fail(error);
    return false;
  }
  const fs::path destination = resolved;

  struct stat old_file;
  existed_ = ::stat(destination.c_str(), &old_file) == 0;
  if (existed_ && S_ISDIR(old_file.st_mode)) {
    Fail(EISDIR);
    return false;
  }
  // A pipe would hold the save until some process reads it; a device is no file to keep.
  if (existed_ && !S_ISREG(old_file.st_mode)) {
    FailNotRegular(old_file.st_mode);
    return false;
  }
  // A file its owner protected from writing stays protected.
  if (existed_ && ::access(destination.c_str(), W_OK) != 0) {
    Fail(errno);
    return false;
  }

  const fs::path folder = destination.has_parent_path() ? destination.parent_path() : fs::path(".");
  std::string pattern = TemporaryPattern(folder, destination.filename().string());
  fd_ = operations_->MakeTemporary(pattern.data());
  if (fd_ < 0) {
    // A folder that refuses new files may still hold a file its user may write: that file is
    // then written in place, as the user expects of a writable file.
    if (existed_ && (errno == EACCES || errno == EPERM))
      return OpenInPlace(destination.string());
    Fail(errno);
    return false;
  }
  temp_path_ = pattern;
  path_ = destination.string();
  // mkstemp gives 0600: the file gets the old file's permissions, or those of a new file.
  mode_t mode = 0;
  if (existed_) {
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
    try {
      pending_ += data;
    } catch (const std::bad_alloc&) {
      Fail(ENOMEM);
    } catch (const std::length_error&) {
      Fail(ENOMEM);
    }
    if (!error_.empty()) {
      pending_.clear();
      pending_.shrink_to_fit();
    }
    return;
  }
  while (!data.empty()) {
    const ssize_t n = operations_->Write(fd_, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR)
        continue;
      Fail(errno);
      return;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::size_t ReplacingFile::WriteAt(std::string_view data, off_t offset)
{
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n =
      operations_->WriteAt(fd_, data.data() + done, data.size() - done, offset + off_t(done));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      if (n == 0)
        errno = EIO;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}

bool ReplacingFile::CommitInPlace()
{
  struct stat info;
  if (::fstat(fd_, &info) != 0) {
    Fail(errno);
    return false;
  }
  const off_t old_size = info.st_size;
  const std::size_t new_size = pending_.size();
  // Only the old bytes that the new content overwrites are kept: the rest of an old file,
  // however large, stays where it is until the new bytes are on the disk.
  const std::size_t kept_size =
    static_cast<std::size_t>(std::min<std::uintmax_t>(new_size, std::uintmax_t(old_size)));
  const std::unique_ptr<char[]> kept(new (std::nothrow) char[kept_size]);
  if (!kept) {
    Fail(ENOMEM);
    return false;
  }
  if (!ReadAt(*operations_, fd_, kept.get(), kept_size, 0)) {
    Fail(errno);
    return false;
  }

  // A full disk may show only when the data reach it, so the old tail is cut only after that.
  const bool shorter = std::uintmax_t(new_size) < std::uintmax_t(old_size);
  const std::size_t written = WriteAt(pending_, 0);
  if (written == new_size && operations_->Sync(fd_) == 0 &&
      (!shorter || operations_->Truncate(fd_, off_t(new_size)) == 0)) {
    // The old tail is gone: there is no way back from here.
    if (shorter && operations_->Sync(fd_) != 0) {
      Fail(errno);
      SayWhatTheFileHolds(
        "the file holds the new content, but the system did not confirm that it reached the disk");
      return false;
    }
    return true;
  }
  Fail(errno);
  RestoreInPlace(kept.get(), std::min(written, kept_size), written, old_size);
  return false;
}

void ReplacingFile::RestoreInPlace(const char* kept,
                                   std::size_t changed,
                                   std::size_t written,
                                   off_t old_size)
{
  const bool grown = std::uintmax_t(written) > std::uintmax_t(old_size);
  if (changed == 0 && !grown)
    return; // nothing of the old file was changed
  if (WriteAt(std::string_view(kept, changed), 0) != changed) {
    SayWhatTheFileHolds("putting the old bytes back failed too (" +
                        std::string(std::strerror(errno)) +
                        "): the file holds part of the new content");
    return;
  }
  if (grown && operations_->Truncate(fd_, old_size) != 0) {
    SayWhatTheFileHolds("cutting the file back to its old size failed too (" +
                        std::string(std::strerror(errno)) +
                        "): the old content is followed by part of the new");
    return;
  }
  if (operations_->Sync(fd_) != 0)
    SayWhatTheFileHolds(
      "the old content is back, but the system did not confirm that it reached the disk");
}

bool ReplacingFile::CommitInPlaceInstead()
{
  // Another user's file in a folder with the sticky bit (as /tmp) may be written by those the
  // file lets, but only its owner may replace it.
  std::string content;
  const bool read = ReadWholeFile(*operations_, temp_path_, content);
  const int error = errno;
  ::unlink(temp_path_.c_str());
  temp_path_.clear();
  if (!read) {
    Fail(error);
    Discard();
    return false;
  }
  if (!OpenInPlace(path_))
    return false;
  pending_ = std::move(content);
  return Commit();
}

bool ReplacingFile::Commit()
{
  if (fd_ < 0) {
    Fail(EBADF);
    return false;
  }
  if (in_place_) {
    const bool committed = error_.empty() && CommitInPlace();
    // The content is on the disk (or the old one back) before the file is closed: what closing
    // reports changes nothing the file holds.
    operations_->Close(fd_);
    fd_ = -1;
    Discard();
    return committed;
  }
  if (error_.empty() && operations_->Sync(fd_) != 0) {
    // A full disk may show only when the data reach it.
    Fail(errno);
  }
  if (operations_->Close(fd_) != 0)
    Fail(errno);
  fd_ = -1;
  if (error_.empty() && operations_->Rename(temp_path_.c_str(), path_.c_str()) != 0) {
    if (existed_ && (errno == EPERM || errno == EACCES))
      return CommitInPlaceInstead();
    Fail(errno);
  }
  if (!error_.empty()) {
    Discard();
    return false;
  }
  temp_path_.clear();
  pending_.clear();
  return true;
}

void ReplacingFile::Discard()
{
  if (fd_ >= 0) {
    operations_->Close(fd_);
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
