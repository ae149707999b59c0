//! \file What a program that saves does about the file-size limit's signal.
#ifndef ZOLT_OUTPUT_FILE_FILE_SIZE_SIGNAL_H
#define ZOLT_OUTPUT_FILE_FILE_SIZE_SIGNAL_H

namespace zolt::output {

// ---- Functions ---------------------------------------------------------------------------

//! Ignores SIGXFSZ for the whole process. By default a write beyond the process's file-size
//! limit (ulimit -f) ends the program by that signal, in the middle of a save and with every
//! run lost; ignored, the write fails with "File too large", and the save puts the old bytes
//! back and says why it failed. Every program that saves calls this once at start-up.
void IgnoreFileSizeSignal();

} // namespace zolt::output

#endif
