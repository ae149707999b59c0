/*
 * Reads menu definitions from resource scripts line by line and keeps each menu's items for the
 * kit. ParseMenuScript works in three states: it looks for a MENU head, then expects BEGIN, then
 * reads items until END, filling the caller's map. MenuTemplate parses the embedded script for one
 * id on its first request and keeps the result, empty or not, in a static map for later calls.
 */
#include "kit/menus.h"

#include <cstdio>
#include <regex>

#include <QString>

#include "kit/resources.h"
#include "resources/resources.h"

namespace zolt::kit {

bool ParseMenuScript(std::string_view script,
                     std::map<int, std::vector<MenuItem>>& menus,
                     std::string& error)
{
  // The head passes over any text after MENU, so only the leading number picks the menu.
  static const std::regex head(R"(^\s*(\d+)\s+MENU\b.*)", std::regex::icase);
  static const std::regex item(R"re(^\s*MENUITEM\s+"([^"]*)"\s*,\s*(\d+)\s*$)re",
                               std::regex::icase);
  static const std::regex separator(R"(^\s*MENUITEM\s+SEPARATOR\s*$)", std::regex::icase);
  static const std::regex begin(R"(^\s*(BEGIN|\{)\s*$)", std::regex::icase);
  static const std::regex end(R"(^\s*(END|\})\s*$)", std::regex::icase);

  std::vector<MenuItem>* menu = nullptr; // the menu whose items are being read
  bool inside = false;
  int line_number = 0;
  for (const std::string_view text : TextLines(script)) {
    ++line_number;
    // Everything from the first "//" on is dropped before matching, so a line holding only a
    // comment counts as blank.
    std::string line(text.substr(0, text.find("//")));
    std::smatch m;
    if (menu == nullptr) {
      if (std::regex_match(line, m, head)) {
        // Indexing creates the entry, and clearing it makes a second MENU with the same id replace
        // the first one's items rather than add to them.
        menu = &menus[std::stoi(m[1])];
        menu->clear();
      }
      continue;
    }
    if (!inside) {
      // Between the head and BEGIN only blank or comment-only lines may appear.
      if (std::regex_match(line, begin))
        inside = true;
      else if (line.find_first_not_of(" \t") != std::string::npos) {
        error = "line " + std::to_string(line_number) + ": expected BEGIN";
        return false;
      }
      continue;
    }
    if (std::regex_match(line, end)) {
      menu = nullptr;
      inside = false;
    } else if (std::regex_match(line, m, item)) {
      // Item texts go from UTF-8 to Latin-1 here; a separator line adds no item at all.
      menu->push_back({ std::stoi(m[2]), Utf8ToLatin1(m[1].str()) });
    } else if (!std::regex_match(line, separator) &&
               line.find_first_not_of(" \t") != std::string::npos) {
      error = "line " + std::to_string(line_number) + ": expected MENUITEM \"text\", id";
      return false;
    }
  }
  if (menu != nullptr) {
    error = "line " + std::to_string(line_number) + ": menu without END";
    return false;
  }
  return true;
}

const std::vector<MenuItem>& MenuTemplate(int menuId)
{
  static std::map<int, std::vector<MenuItem>> loaded;
  if (const auto it = loaded.find(menuId); it != loaded.end())
    return it->second;
  resources::InitialiseResources();
  // The entry is made before the file is read, so a missing or faulty menu stays cached as empty
  // and its error prints once. Map nodes never move, so the returned reference stays valid.
  std::vector<MenuItem>& items = loaded[menuId];
  if (std::string script; ReadResourceFile(QString(":/resources/menu_%1.rc").arg(menuId), script)) {
    std::map<int, std::vector<MenuItem>> menus;
    std::string error;
    if (ParseMenuScript(script, menus, error))
      items = menus[menuId];
    else
      std::fprintf(stderr, "zolt kit: menu %d: %s\n", menuId, error.c_str());
  }
  return items;
}

} // namespace zolt::kit
