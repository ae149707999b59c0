// libFuzzer entry: each input is written to a file that is then scanned and read as a
// cross-section file. Any crash, sanitizer report or broken table invariant is a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "collisions_support.h"

namespace {

const std::string& InputPath()
{
  static const std::string path =
    (std::filesystem::temp_directory_path() / ("zolt_fuzz_" + std::to_string(getpid()) + ".txt"))
      .string();
  return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  {
    std::ofstream out(InputPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const std::string broken = zolt::collisions::test::ExerciseCrossSectionFile(InputPath());
  if (!broken.empty()) {
    std::fprintf(stderr, "broken table invariant: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
