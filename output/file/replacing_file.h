//! \file A file written beside its destination and moved into its place only when complete.
#ifndef ZOLT_OUTPUT_FILE_REPLACING_FILE_H
#define ZOLT_OUTPUT_FILE_REPLACING_FILE_H

#include <string>
#include <string_view>

namespace zolt::output {

// ---- Types -------------------------------------------------------------------------------

//! Writes a new version of a file so that no half-written file ever takes the old one's place:
//! the data go to a new file in the same folder ("<name>.XXXXXX"), which replaces the
//! destination only when every byte was written and is on the disk. Until then, and after any
//! failure, the old file stays as it was. A writable file in a folder that refuses new files is
//! written in place, but only once the new content is complete; a write that fails there puts
//! the old bytes back. A destination that is not a regular file (a pipe, a device, a socket) is
//! refused: writing to it could block or reach something else than a file. Nothing here ever
//! waits for another process. Failures keep the system's reason ("No space left on device").
class ReplacingFile
{
public:
  ReplacingFile() = default;
  //! Removes a new file that was not committed.
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  //! Creates the new file beside `path`, or opens `path` itself for an in-place write when it
  //! is a writable file in a folder that refuses new files. False, with the reason, when there
  //! is no name, the path names a folder or anything else that is not a regular file, an
  //! existing file may not be written (or, in place, read back), or the folder refuses a new
  //! file where there is no file yet.
  bool Open(const std::string& path);
  //! Appends `data`. After a failure nothing more is written (Commit reports it).
  void Write(std::string_view data);
  //! Puts the new content in the destination's place (with the old file's permissions).
  //! False, with the reason, when any write failed or the move did; the destination then
  //! holds its old content.
  bool Commit();
  //! Drops what was written; the destination is unchanged.
  void Discard();

  //! The reason of the first failure; empty while there is none.
  const std::string& Error() const { return error_; }

private:
  void Fail(int error_number);
  //! Refuses a destination of file mode `mode`, which is no regular file.
  void FailNotRegular(unsigned mode);
  //! Opens `destination` for an in-place write (read and write, never waiting).
  bool OpenInPlace(const std::string& destination);
  //! Writes the collected content over the destination; the old bytes go back on a failure.
  bool CommitInPlace();

  int fd_ = -1;
  std::string path_;      // the destination (a link resolved to the file it names)
  std::string temp_path_; // the new file; empty when the destination is written in place
  bool in_place_ = false; // the content is collected in pending_ and written by Commit
  std::string pending_;
  std::string error_;
};

} // namespace zolt::output

#endif
