//! \file A file written beside its destination and moved into its place only when complete, or,
//! where that cannot be, written over the destination in place only when complete.
#ifndef ZOLT_OUTPUT_FILE_REPLACING_FILE_H
#define ZOLT_OUTPUT_FILE_REPLACING_FILE_H

#include <cstddef>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace zolt::output {

// ---- Types -------------------------------------------------------------------------------

//! The system calls that a ReplacingFile makes. These do what the system does; tests derive
//! from it to make single calls fail. A failing call returns -1 and sets errno.
class FileOperations
{
public:
  virtual ~FileOperations() = default;
  //! mkstemp: creates a new file from `pattern` (ending in "XXXXXX", which it replaces).
  virtual int MakeTemporary(char* pattern);
  virtual ssize_t Write(int fd, const char* data, std::size_t size);
  virtual ssize_t WriteAt(int fd, const char* data, std::size_t size, off_t offset);
  virtual ssize_t ReadAt(int fd, char* data, std::size_t size, off_t offset);
  virtual int Sync(int fd);
  virtual int Truncate(int fd, off_t length);
  virtual int Close(int fd);
  virtual int Rename(const char* from, const char* to);
};

//! Writes a new version of a file. What a save guarantees depends on the way it takes:
//!
//! - Normally the data go to a new file in the same folder ("<name>.XXXXXX", the name shortened
//!   where the folder allows no longer one), which replaces the destination only when every
//!   byte was written and is on the disk. Until then, after any failure, and when the program
//!   is killed, the old file stays as it was (a killed save may leave the new file beside it).
//! - A writable file that cannot be replaced (its folder refuses new files, or it is another
//!   user's in a folder whose sticky bit refuses renaming it) is written over in place, and only
//!   once the new content is complete. The new bytes are written and brought to the disk before
//!   the old file's tail (where it was longer) is cut off. A failure before that puts back every
//!   old byte that changed and the old size; the reason then says when putting them back failed
//!   as well, or could not be confirmed on the disk. A save killed (or a system that stops)
//!   while it writes in place can leave the new content, or part of it, followed by the rest of
//!   the old file: only the other way is safe from that.
//!
//! A symbolic link is written through: the file it names (at the end of a chain of links) is
//! written, or created when the link dangles, and the link stays. A link loop, and a destination
//! that is not a regular file (a pipe, a device, a socket), are refused: writing to such a file
//! could block or reach something else than a file. Nothing here ever waits for another process.
//! Failures keep the system's reason ("No space left on device"); a failed allocation is the
//! reason "Cannot allocate memory", never an abort.
class ReplacingFile
{
public:
  ReplacingFile();
  //! Makes its system calls through `operations`, which must outlive it.
  explicit ReplacingFile(FileOperations& operations);
  //! Removes a new file that was not committed.
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  //! Creates the new file beside `path` (or the file a link names), or opens that file itself
  //! for an in-place write when it is a writable file in a folder that refuses new files.
  //! False, with the reason, when there is no name, the path names a folder, a link loop or
  //! anything else that is not a regular file, an existing file may not be written (or, in
  //! place, read back), or the folder refuses a new file where there is no file yet.
  bool Open(const std::string& path);
  //! Appends `data`. After a failure nothing more is written (Commit reports it).
  void Write(std::string_view data);
  //! Puts the new content in the destination's place (with the old file's permissions).
  //! True when the destination holds the new content, complete and on the disk. False, with
  //! the reason, otherwise: the destination then holds its old content, unless the reason says
  //! what else it holds (the old bytes could not be put back, or the new content is in place
  //! but the system did not confirm it reached the disk).
  bool Commit();
  //! Drops what was written; the destination is unchanged.
  void Discard();

  //! The reason of the first failure; empty while there is none.
  const std::string& Error() const { return error_; }

private:
  void Fail(int error_number);
  //! Adds to the reason what the destination holds after a failure that changed it.
  void SayWhatTheFileHolds(const std::string& what);
  //! Refuses a destination of file mode `mode`, which is no regular file.
  void FailNotRegular(unsigned mode);
  //! Opens `destination` for an in-place write (read and write, never waiting).
  bool OpenInPlace(const std::string& destination);
  //! Writes `data` at `offset` through the operations; returns how many bytes were written
  //! (errno tells why when that is fewer than all).
  std::size_t WriteAt(std::string_view data, off_t offset);
  //! Writes the collected content over the destination; the old bytes go back on a failure.
  bool CommitInPlace();
  //! After a failure of the in-place write: puts back the first `changed` old bytes (`kept`)
  //! and cuts the file back to `old_size` when `written` bytes went beyond it.
  void RestoreInPlace(const char* kept, std::size_t changed, std::size_t written, off_t old_size);
  //! The renamed new file was refused its place: its content goes into the destination in
  //! place instead.
  bool CommitInPlaceInstead();

  FileOperations* operations_;
  int fd_ = -1;
  std::string path_;      // the destination (a link resolved to the file it names)
  std::string temp_path_; // the new file; empty when the destination is written in place
  bool existed_ = false;  // the destination was there at Open
  bool in_place_ = false; // the content is collected in pending_ and written by Commit
  std::string pending_;
  std::string error_;
};

// ---- Functions ---------------------------------------------------------------------------

//! The operations of the system itself.
FileOperations& SystemFileOperations();

} // namespace zolt::output

#endif
