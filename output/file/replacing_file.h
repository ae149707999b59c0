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
//! failure, the old file stays as it was. A device or a pipe (/dev/null) is written directly,
//! and so is a writable file in a folder that refuses new files (its old content is then lost
//! when a write fails, but the failure is still reported). Failures keep the system's reason
//! ("No space left on device").
class ReplacingFile
{
public:
  ReplacingFile() = default;
  //! Removes a new file that was not committed.
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  //! Creates the new file beside `path`, or opens `path` itself (truncated) when it is a device,
  //! a pipe, or a writable file in a folder that refuses new files. False, with the reason, when
  //! there is no name, the path names a folder, an existing file may not be written, or the
  //! folder refuses a new file where there is no file yet.
  bool Open(const std::string& path);
  //! Appends `data`. After a failure nothing more is written (Commit reports it).
  void Write(std::string_view data);
  //! Puts the new file in the destination's place (with the old file's permissions). False,
  //! with the reason, when any write failed or the move did; the destination is then unchanged
  //! unless it was written in place.
  bool Commit();
  //! Removes the new file; the destination is unchanged.
  void Discard();

  //! The reason of the first failure; empty while there is none.
  const std::string& Error() const { return error_; }

private:
  void Fail(int error_number);
  //! Writes `destination` in place; `sync` when it is a file whose data must reach the disk.
  bool OpenDirectly(const std::string& destination, bool sync);

  int fd_ = -1;
  std::string path_;      // the destination (a link resolved to the file it names)
  std::string temp_path_; // the new file; empty when the destination is written in place
  bool sync_ = false;     // Commit waits for the data to reach the disk
  std::string error_;
};

} // namespace zolt::output

#endif
