//! \file Cutting UTF-8 text (species names, file names) without splitting a character.
#ifndef ZOLT_TEXT_UTF8_CUT_H
#define ZOLT_TEXT_UTF8_CUT_H

#include <cstddef>
#include <string_view>

namespace zolt::text {

//! The longest beginning of `s` of at most `max_bytes` bytes that does not end inside a UTF-8
//! character: a cut never falls before a continuation byte (10xxxxxx).
inline std::string_view CutAtCharacter(std::string_view s, std::size_t max_bytes)
{
  if (s.size() <= max_bytes)
    return s;
  std::size_t cut = max_bytes;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0u) == 0x80u)
    --cut;
  return s.substr(0, cut);
}

} // namespace zolt::text

#endif
