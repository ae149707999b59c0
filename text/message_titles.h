//! \file Titles of the message boxes that more than one subsystem shows.
#ifndef ZOLT_TEXT_MESSAGE_TITLES_H
#define ZOLT_TEXT_MESSAGE_TITLES_H

namespace zolt::text {

constexpr const char* ERROR_TITLE = "Error";
constexpr const char* WARNING_TITLE = "Warning";

} // namespace zolt::text

#endif
