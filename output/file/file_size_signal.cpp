/*
 * Sets the process-wide handling of SIGXFSZ to ignored.
 */
#include "output/file/file_size_signal.h"

#include <csignal>

namespace zolt::output {

void IgnoreFileSizeSignal()
{
  std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace zolt::output
