//! \file What the numeric fields of the kit accept: the text of a number of their kind, or
//! the beginning of one while the user is typing it, and how such text reads.
#ifndef ZOLT_KIT_NUMBER_INPUT_H
#define ZOLT_KIT_NUMBER_INPUT_H

#include <string>
#include <string_view>

namespace zolt::kit {

// ---- Types -------------------------------------------------------------------------------

//! How a numeric field takes a text.
enum class NumberInput
{
  Acceptable,   //!< a number of the field's kind, or nothing (an empty field)
  Intermediate, //!< the beginning of one: a sign, a point or an exponent still without digits
  Unreadable,   //!< a number's characters with a separator inside ("1,5", "1 000"): the field
                //!< holds it while it is typed and refuses it as a whole when it is left
  Invalid,      //!< nothing typed after it can make it a number
};

// ---- Functions ---------------------------------------------------------------------------
// A real is an optional sign, digits with an optional decimal point and an optional exponent:
// E or D (either case) with an optional sign, or a sign alone directly after the digits
// ("0.100000+101", as the number rendering writes three-digit exponents); its value must be a
// finite double. An integer is an optional sign and digits, within the 32-bit range. Blanks
// around the number are allowed. A comma or blank inside makes no number, nor does a point or
// an exponent in an integer: dropping it as a letter is dropped would read "1,5" as 15 or
// "12.5" as 125, so such an entry is refused as a whole.

NumberInput ClassifyNumberText(std::string_view text, bool real);
//! The text of a number completed: an unfinished end is dropped ("1e-" gives "1", "-" gives
//! ""); any other text is returned as it is.
std::string CompleteNumberText(std::string_view text, bool real);
//! The text a field keeps when the user leaves it after an entry that began on the text
//! `before`: the entry completed, or `before` again when the entry is unreadable.
std::string LeftNumberText(std::string_view text, std::string_view before, bool real);
//! The text of a field holding `old` after the user selected all of it, typed `typed` key by
//! key (the field refuses a key that would make its text invalid) and left the field. An
//! acceptable `typed` (empty included) is taken as it stands.
std::string TypeNumberText(std::string_view old, std::string_view typed, bool real);

//! The value of a real as typed; false for an empty, unfinished or unreadable text.
bool ReadRealText(std::string_view text, double& value);
//! The value of an integer as typed (any number of digits: a value beyond the range of long
//! long saturates); false as above.
bool ReadIntegerText(std::string_view text, long long& value);

} // namespace zolt::kit

#endif
