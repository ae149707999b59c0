// libFuzzer entry: each input is written to a file that is then scanned and read as a
// cross-section file. Any crash, sanitizer report or broken table invariant is a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "collisions_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  namespace test = zolt::collisions::test;
  const std::string path = test::WriteTestFile(
    "fuzz_input.txt", std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string broken = test::ExerciseCrossSectionFile(path);
  if (!broken.empty()) {
    std::fprintf(stderr, "broken table invariant: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
