#include "output/file/replacing_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "output_support.h"

namespace zolt::output {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::ScratchFolder;
using testing::WriteFile;

//! `size` bytes that differ from those of another `step`.
std::string Pattern(std::size_t size, int step)
{
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    s[i] = static_cast<char>((i * static_cast<std::size_t>(step) + 3) % 256);
  return s;
}

enum class Call
{
  make_temporary,
  write,
  write_at,
  read_at,
  sync,
  truncate,
  close,
  rename,
};

//! Calls `first` to `last` (counted from 1) of `call` fail with `error`.
struct Failure
{
  Call call;
  int first;
  int last;
  int error;
};
constexpr int EVERY_LATER = INT_MAX;

//! The system's file operations, with chosen calls failing. A write in place writes at most
//! WRITE_PIECE bytes per call, so that a failing call leaves a write half done.
class FailingOperations : public FileOperations
{
public:
  static constexpr std::size_t WRITE_PIECE = 4096;

  explicit FailingOperations(std::vector<Failure> failures = {})
    : failures_(std::move(failures))
  {
  }
  //! Every new file refused, as in a folder that refuses new files: the save writes in place.
  void RefuseNewFiles() { failures_.push_back({ Call::make_temporary, 1, EVERY_LATER, EACCES }); }

  int MakeTemporary(char* pattern) override
  {
    last_pattern = pattern;
    return Fails(Call::make_temporary) ? -1 : FileOperations::MakeTemporary(pattern);
  }
  ssize_t Write(int fd, const char* data, std::size_t size) override
  {
    return Fails(Call::write) ? -1 : FileOperations::Write(fd, data, size);
  }
  ssize_t WriteAt(int fd, const char* data, std::size_t size, off_t offset) override
  {
    if (Fails(Call::write_at))
      return -1;
    return FileOperations::WriteAt(fd, data, std::min(size, WRITE_PIECE), offset);
  }
  ssize_t ReadAt(int fd, char* data, std::size_t size, off_t offset) override
  {
    if (Fails(Call::read_at))
      return -1;
    const ssize_t n = FileOperations::ReadAt(fd, data, size, offset);
    bytes_read += n > 0 ? static_cast<std::size_t>(n) : 0;
    return n;
  }
  int Sync(int fd) override { return Fails(Call::sync) ? -1 : FileOperations::Sync(fd); }
  int Truncate(int fd, off_t length) override
  {
    return Fails(Call::truncate) ? -1 : FileOperations::Truncate(fd, length);
  }
  int Close(int fd) override
  {
    // As the system does, the descriptor is released also when closing reports a failure.
    const bool fails = Fails(Call::close);
    const int error = errno;
    const int result = FileOperations::Close(fd);
    errno = error;
    return fails ? -1 : result;
  }
  int Rename(const char* from, const char* to) override
  {
    return Fails(Call::rename) ? -1 : FileOperations::Rename(from, to);
  }

  std::size_t bytes_read = 0;
  std::string last_pattern;

private:
  bool Fails(Call call)
  {
    const int n = ++calls_[call];
    for (const Failure& f : failures_) {
      if (f.call == call && n >= f.first && n <= f.last) {
        errno = f.error;
        return true;
      }
    }
    return false;
  }

  std::vector<Failure> failures_;
  std::map<Call, int> calls_;
};

class ReplacingFileTest : public ::testing::Test
{
protected:
  //! Saves `content` to `path` through `operations`; the reason of a failure goes to reason_.
  bool Save(const fs::path& path, const std::string& content, FileOperations& operations)
  {
    ReplacingFile file(operations);
    const bool opened = file.Open(path.string());
    if (opened) {
      // In pieces, as the output file hands over its records.
      for (std::size_t at = 0; at < content.size(); at += 10000)
        file.Write(std::string_view(content).substr(at, 10000));
    }
    const bool saved = opened && file.Commit();
    reason_ = file.Error();
    return saved;
  }
  std::vector<std::string> Names() const { return folder_.Names(); }

  ScratchFolder folder_;
  std::string reason_;
};

// Each system call of a save can fail. The old file then comes back byte for byte (its size
// too), or the reason says what the file holds instead; a file is never left as a mix of both
// without a word. The cases go through the seam that makes single calls fail.
TEST_F(ReplacingFileTest, EachFailingCallLeavesTheOldFileOrSaysWhatTheFileHolds)
{
  const std::string long_old = Pattern(50000, 7);
  const std::string short_old = Pattern(5000, 7);
  const std::string new_content = Pattern(30000, 13);
  constexpr std::size_t HALF_WRITTEN = 2 * FailingOperations::WRITE_PIECE; // before call 3
  const std::string io = "Input/output error";
  const std::string full = "No space left on device";
  const std::string not_confirmed =
    "; the old content is back, but the system did not confirm that it reached the disk";
  struct Case
  {
    const char* name;
    bool in_place;
    const std::string& old_content;
    std::vector<Failure> failures;
    bool saved;
    std::string holds;
    std::string reason;
  };
  const Case cases[] = {
    // In place: the new content over the old file.
    { "in place, all well", true, long_old, {}, true, new_content, "" },
    { "the old bytes cannot be read",
      true,
      long_old,
      { { Call::read_at, 1, 1, EIO } },
      false,
      long_old,
      io },
    { "a write fails at once",
      true,
      long_old,
      { { Call::write_at, 1, 1, ENOSPC } },
      false,
      long_old,
      full },
    { "a write fails half-way",
      true,
      long_old,
      { { Call::write_at, 3, 3, ENOSPC } },
      false,
      long_old,
      full },
    { "the sync of the new bytes fails",
      true,
      long_old,
      { { Call::sync, 1, 1, EIO } },
      false,
      long_old,
      io },
    { "the old tail cannot be cut",
      true,
      long_old,
      { { Call::truncate, 1, 1, EIO } },
      false,
      long_old,
      io },
    { "every sync fails",
      true,
      long_old,
      { { Call::sync, 1, EVERY_LATER, EIO } },
      false,
      long_old,
      io + not_confirmed },
    { "the sync after the cut fails",
      true,
      long_old,
      { { Call::sync, 2, 2, EIO } },
      false,
      new_content,
      io + "; the file holds the new content, but the system did not confirm that it reached "
           "the disk" },
    { "closing fails after the commit",
      true,
      long_old,
      { { Call::close, 1, 1, EIO } },
      true,
      new_content,
      "" },
    { "putting the old bytes back fails",
      true,
      long_old,
      { { Call::write_at, 3, EVERY_LATER, ENOSPC } },
      false,
      new_content.substr(0, HALF_WRITTEN) + long_old.substr(HALF_WRITTEN),
      full + "; putting the old bytes back failed too (" + full +
        "): the file holds part of the new content" },
    { "a shorter old file grown half-way",
      true,
      short_old,
      { { Call::write_at, 3, 3, ENOSPC } },
      false,
      short_old,
      full },
    { "a shorter old file cannot be cut back",
      true,
      short_old,
      { { Call::write_at, 3, 3, ENOSPC }, { Call::truncate, 1, EVERY_LATER, EIO } },
      false,
      short_old + new_content.substr(short_old.size(), HALF_WRITTEN - short_old.size()),
      full + "; cutting the file back to its old size failed too (" + io +
        "): the old content is followed by part of the new" },
    // A new file beside the old one, renamed into its place.
    { "renamed, all well", false, long_old, {}, true, new_content, "" },
    { "the new file cannot be written",
      false,
      long_old,
      { { Call::write, 2, 2, ENOSPC } },
      false,
      long_old,
      full },
    { "the new file cannot be synced",
      false,
      long_old,
      { { Call::sync, 1, 1, EIO } },
      false,
      long_old,
      io },
    { "the new file cannot be closed",
      false,
      long_old,
      { { Call::close, 1, 1, EIO } },
      false,
      long_old,
      io },
    { "the rename fails",
      false,
      long_old,
      { { Call::rename, 1, 1, EXDEV } },
      false,
      long_old,
      "Invalid cross-device link" },
    { "the rename is refused: written in place instead",
      false,
      long_old,
      { { Call::rename, 1, 1, EPERM } },
      true,
      new_content,
      "" },
    { "the rename is refused, and the write in place fails",
      false,
      long_old,
      { { Call::rename, 1, 1, EPERM }, { Call::write_at, 2, 2, ENOSPC } },
      false,
      long_old,
      full },
  };
  const fs::path path = folder_ / "output.dat";
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    WriteFile(path, k.old_content);
    FailingOperations operations(k.failures);
    if (k.in_place)
      operations.RefuseNewFiles();
    EXPECT_EQ(Save(path, new_content, operations), k.saved);
    EXPECT_EQ(reason_, k.reason);
    const std::string holds = ReadFile(path);
    EXPECT_EQ(holds.size(), k.holds.size());
    EXPECT_TRUE(holds == k.holds) << "the file holds other bytes than expected";
    EXPECT_EQ(Names(), std::vector<std::string>{ "output.dat" }) << "nothing else is left";
  }
}

// An old file far larger than the new content: only the bytes the new content overwrites are
// read (kept for a failure), not the whole file.
TEST_F(ReplacingFileTest, InPlaceKeepsOnlyTheOldBytesTheNewContentOverwrites)
{
  const fs::path path = folder_ / "output.dat";
  WriteFile(path, "old");
  fs::resize_file(path, std::uintmax_t{ 64 } << 20); // sparse: takes no room on the disk
  const std::string new_content = Pattern(30000, 13);
  FailingOperations operations;
  operations.RefuseNewFiles();
  EXPECT_TRUE(Save(path, new_content, operations)) << reason_;
  EXPECT_EQ(operations.bytes_read, new_content.size());
  EXPECT_TRUE(ReadFile(path) == new_content);
}

// The new content of an in-place save is held in memory until it is complete. When memory
// runs out, the save fails with a reason and the program goes on.
TEST_F(ReplacingFileTest, AFailedAllocationIsAReasonNotAnAbort)
{
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#else
  const fs::path path = folder_ / "output.dat";
  const std::string old_content = Pattern(5000, 7);
  WriteFile(path, old_content);
  const ::pid_t child = ::fork();
  if (child == 0) {
    const std::string piece(std::size_t{ 48 } << 20, 'x');
    // Room for one more such piece, not for the copy of two that a third one needs.
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld", &pages) != 1)
        pages = 0;
      std::fclose(statm);
    }
    const ::rlim_t room = ::rlim_t(pages) * ::rlim_t(::sysconf(_SC_PAGESIZE)) + (80u << 20);
    const struct rlimit limit = { room, room };
    if (pages == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
      ::_exit(2);
    FailingOperations operations;
    operations.RefuseNewFiles();
    ReplacingFile file(operations);
    if (!file.Open(path.string()))
      ::_exit(3);
    for (int i = 0; i < 3; ++i)
      file.Write(piece);
    const bool refused = !file.Commit() && file.Error() == "Cannot allocate memory";
    ::_exit(refused ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(ReadFile(path) == old_content);
#endif
}

// Linux takes names of up to 255 bytes; the new file beside the destination has a name that
// fits too (shortened, never inside a character).
TEST_F(ReplacingFileTest, TheLongestNamesCanBeSaved)
{
  const std::string e_acute = "\xC3\xA9";
  std::string utf8_name = "x";
  while (utf8_name.size() < 255)
    utf8_name += e_acute;
  for (const std::string& name : { std::string(249, 'b'), std::string(255, 'b'), utf8_name }) {
    SCOPED_TRACE(name.size());
    ASSERT_EQ(name.size() >= 249 && name.size() <= 255, true);
    const fs::path path = folder_ / name;
    WriteFile(path, "old");
    FailingOperations operations;
    EXPECT_TRUE(Save(path, "new", operations)) << reason_;
    EXPECT_EQ(ReadFile(path), "new");
    const std::string temporary = fs::path(operations.last_pattern).filename().string();
    EXPECT_LE(temporary.size(), 255u);
    EXPECT_NE(static_cast<unsigned char>(temporary[temporary.size() - 8]) & 0xC0u, 0xC0u)
      << "ends inside a character";
    fs::remove(path);
  }
  EXPECT_TRUE(Names().empty());
}

} // namespace
} // namespace zolt::output
