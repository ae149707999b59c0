//! \file Menus from the program's resources: MENU statements of resource scripts.
//!
//!   30001 MENU
//!   BEGIN
//!       MENUITEM "Energy", 40003
//!   END
#ifndef ZOLT_KIT_MENUS_H
#define ZOLT_KIT_MENUS_H

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zolt::kit {

// ---- Types -------------------------------------------------------------------------------

struct MenuItem
{
  int id = 0;
  std::string text; //!< Latin-1
};

// ---- Functions ---------------------------------------------------------------------------

//! Parses every MENU statement of a resource script (UTF-8; texts become Latin-1) into
//! `menus`; other statements are passed over. False with a message naming the line on an error.
bool ParseMenuScript(std::string_view script,
                     std::map<int, std::vector<MenuItem>>& menus,
                     std::string& error);
//! The items of menu `menuId` from the embedded resource menu_<id>.rc (parsed once); none
//! when there is no such menu.
const std::vector<MenuItem>& MenuTemplate(int menuId);

} // namespace zolt::kit

#endif
