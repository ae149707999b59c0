/*
 * Turns dialog layouts written in resource scripts into Dialog and Control maps, refines them with
 * a sectioned description text, and keeps them in a store that is loaded once, on first use.
 * Loading walks every .rc file under the embedded resource tree: each file is tokenized, parsed by
 * ScriptParser and merged by id, and each dialog then takes its optional dialog_<id>.txt
 * description. A failing file adds a message to the store's error text instead of stopping the
 * load. Each public lookup triggers that load first, and RegisterDialogTemplates adds or replaces
 * dialogs afterwards. Latin-1/UTF-8 helpers convert quoted text.
 */
#include "kit/resources.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <vector>

#include <QDirIterator>
#include <QFile>

#include "resources/resources.h"

namespace zolt::kit {

namespace {

// ---- Resource-script tokens ----------------------------------------------------------------

enum class TokenKind
{
  String,
  Number,
  Word,
  Punct,
};

// One lexeme and the line it began on; number is filled only for Number tokens, whose text keeps
// the spelling as written.
struct Token
{
  TokenKind kind;
  std::string text; // string contents (Latin-1), word, or punctuation character
  long number = 0;
  int line = 0;
};

// Uppercases each byte with std::toupper, so keywords, style names and section headers compare
// case-insensitively against the uppercase literals below.
std::string Upper(std::string s)
{
  for (char& c : s)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

//! The quoted string that starts at s[i] (a '"'), in Latin-1; "" inside stands for one quote.
//! Leaves `i` after the closing quote; false when the line or text ends first.
bool ReadQuoted(std::string_view s, std::size_t& i, std::string& text)
{
  // Collects the raw bytes first so the Latin-1 conversion runs once over the whole string; the
  // loop starts just past the opening quote.
  std::string utf8;
  for (++i;; ++i) {
    // A string never spans lines: a newline or the end of text before the closing quote is an
    // error.
    if (i >= s.size() || s[i] == '\n')
      return false;
    if (s[i] == '"') {
      // A lone quote closes the string, while a doubled one is kept as one literal quote, so
      // "a""b" yields a"b.
      if (i + 1 >= s.size() || s[i + 1] != '"')
        break;
      ++i; // "" stands for one quote
    }
    utf8 += s[i];
  }
  // Steps past the closing quote so the caller resumes scanning after it.
  ++i;
  text = Utf8ToLatin1(utf8);
  return true;
}

// Splits script text into tokens in one pass, tracking the line for messages; it stops at the
// first lexical error, leaving the tokens already pushed in place.
bool Tokenize(std::string_view s, std::vector<Token>& tokens, std::string& error)
{
  int line = 1;
  std::size_t i = 0;
  bool line_start = true;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\n') {
      ++line;
      ++i;
      line_start = true;
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    // A '#' starts a skipped directive only as the first non-blank character of a line; anywhere
    // else it falls through to the unexpected-character error.
    if (line_start && c == '#') { // preprocessor line
      while (i < s.size() && s[i] != '\n')
        ++i;
      continue;
    }
    line_start = false;
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
      while (i < s.size() && s[i] != '\n')
        ++i;
      continue;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      // Block comments may span lines, so the newlines inside are counted to keep later line
      // numbers right.
      const std::size_t end = s.find("*/", i + 2);
      if (end == std::string_view::npos) {
        error = "line " + std::to_string(line) + ": unterminated comment";
        return false;
      }
      line += static_cast<int>(std::count(s.begin() + i, s.begin() + end, '\n'));
      i = end + 2;
      continue;
    }
    if (c == '"') {
      std::string text;
      if (!ReadQuoted(s, i, text)) {
        error = "line " + std::to_string(line) + ": unterminated string";
        return false;
      }
      tokens.push_back({ TokenKind::String, std::move(text), 0, line });
      continue;
    }
    // A '-' directly followed by a digit starts a negative number; a '-' anywhere else is rejected
    // as unexpected.
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        (c == '-' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      std::size_t j = i + 1;
      // Scans alphanumerics, not just digits, so forms like 0x1F or 10L are taken as one token
      // before strtol checks them.
      while (j < s.size() && std::isalnum(static_cast<unsigned char>(s[j])))
        ++j;
      const std::string text(s.substr(i, j - i));
      char* end = nullptr;
      // Base 0 lets strtol read decimal, 0x hex and leading-0 octal; the token is accepted when
      // nothing is left after the number or the leftover begins with L or l, so 12AB fails.
      const long value = std::strtol(text.c_str(), &end, 0);
      if (end == text.c_str() || (*end != '\0' && *end != 'L' && *end != 'l')) {
        error = "line " + std::to_string(line) + ": bad number " + text;
        return false;
      }
      tokens.push_back({ TokenKind::Number, text, value, line });
      i = j;
      continue;
    }
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      std::size_t j = i + 1;
      while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_'))
        ++j;
      // Words are stored uppercased, so begin, Ltext and DialogEx match the parser's uppercase
      // comparisons.
      tokens.push_back({ TokenKind::Word, Upper(std::string(s.substr(i, j - i))), 0, line });
      i = j;
      continue;
    }
    // Only these six punctuation characters form tokens; anything else stops tokenizing with an
    // error.
    if (c == ',' || c == '|' || c == '{' || c == '}' || c == '(' || c == ')') {
      tokens.push_back({ TokenKind::Punct, std::string(1, c), 0, line });
      ++i;
      continue;
    }
    error = "line " + std::to_string(line) + ": unexpected character '" + std::string(1, c) + "'";
    return false;
  }
  return true;
}

// ---- Resource-script statements ------------------------------------------------------------

//! One comma-separated argument: a string, a number, or a style expression.
struct Arg
{
  // Set for a quoted-string argument, in which case number and styles stay empty.
  std::optional<std::string> string;
  // Bitwise OR of every numeric term in a style expression, e.g. 0x10 | 4 gives 0x14; unset when
  // no number appears.
  std::optional<long> number;
  // Style words in the order written; words following NOT are not recorded.
  std::vector<std::string> styles;
};

// Recursive-descent parser over the token list that writes each DIALOG or DIALOGEX it finds into
// dialogs_, replacing an earlier dialog of the same id. It holds references, so the tokens and the
// map must outlive it, and the token list must not be empty.
class ScriptParser
{
public:
  ScriptParser(const std::vector<Token>& tokens, std::map<int, Dialog>& dialogs)
    : tokens_(tokens)
    , dialogs_(dialogs)
  {
  }

  // Scans top-level statements: a number followed by DIALOG or DIALOGEX starts a dialog, a BEGIN
  // or '{' block of any other statement is skipped whole, and any other token is passed over
  // singly.
  bool Parse(std::string& error)
  {
    while (pos_ < tokens_.size()) {
      const Token& t = tokens_[pos_];
      if (t.kind == TokenKind::Number && pos_ + 1 < tokens_.size() &&
          tokens_[pos_ + 1].kind == TokenKind::Word &&
          (tokens_[pos_ + 1].text == "DIALOGEX" || tokens_[pos_ + 1].text == "DIALOG")) {
        if (!ParseDialog(error))
          return false;
        continue;
      }
      if (IsBegin(t)) { // the block of a statement we do not use (MENU, STRINGTABLE, ...)
        SkipBlock();
        continue;
      }
      ++pos_;
    }
    return true;
  }

private:
  static bool IsBegin(const Token& t)
  {
    return (t.kind == TokenKind::Word && t.text == "BEGIN") ||
           (t.kind == TokenKind::Punct && t.text == "{");
  }
  static bool IsEnd(const Token& t)
  {
    return (t.kind == TokenKind::Word && t.text == "END") ||
           (t.kind == TokenKind::Punct && t.text == "}");
  }
  bool At(TokenKind kind, const char* text = nullptr) const
  {
    return pos_ < tokens_.size() && tokens_[pos_].kind == kind &&
           (text == nullptr || tokens_[pos_].text == text);
  }
  // Line of the current token, or of the last token once input is used up; relies on tokens_ being
  // non-empty.
  int Line() const { return pos_ < tokens_.size() ? tokens_[pos_].line : tokens_.back().line; }
  // Prefers the line of the control statement being parsed, so an error deep in its arguments
  // points at where the statement began.
  bool Fail(std::string& error, const std::string& what) const
  {
    error = "line " + std::to_string(statement_line_ > 0 ? statement_line_ : Line()) + ": " + what;
    return false;
  }

  // Advances past a balanced block, counting nested ones; BEGIN and '{' pair interchangeably with
  // END and '}'. If input ends first, pos_ is left at the end.
  void SkipBlock()
  {
    int depth = 0;
    while (pos_ < tokens_.size()) {
      if (IsBegin(tokens_[pos_]))
        ++depth;
      else if (IsEnd(tokens_[pos_]) && --depth == 0) {
        ++pos_;
        return;
      }
      ++pos_;
    }
  }

  // Reads either one string token or a '|'-joined chain of words and numbers, e.g. WS_CHILD | NOT
  // WS_VISIBLE | 0x4 gives styles {WS_CHILD} and number 4.
  bool ParseArg(Arg& arg, std::string& error)
  {
    if (At(TokenKind::String)) {
      arg.string = tokens_[pos_++].text;
      return true;
    }
    bool any = false;
    for (;;) {
      if (At(TokenKind::Word, "NOT")) {
        ++pos_;
        if (!At(TokenKind::Word) && !At(TokenKind::Number))
          return Fail(error, "NOT without a style");
        ++pos_; // a removed style changes nothing we model
      } else if (At(TokenKind::Word)) {
        arg.styles.push_back(tokens_[pos_++].text);
      } else if (At(TokenKind::Number)) {
        arg.number = arg.number.value_or(0) | tokens_[pos_++].number;
      } else if (!any) {
        return Fail(error, "expected a value");
      } else {
        return Fail(error, "expected a style after '|'");
      }
      any = true;
      if (!At(TokenKind::Punct, "|"))
        return true;
      ++pos_;
    }
  }

  // Reads arguments until the token after one is not a comma; each needs a value, so a trailing
  // comma fails.
  bool ParseArgs(std::vector<Arg>& args, std::string& error)
  {
    for (;;) {
      Arg arg;
      if (!ParseArg(arg, error))
        return false;
      args.push_back(std::move(arg));
      if (!At(TokenKind::Punct, ","))
        return true;
      ++pos_;
    }
  }

  // Parses "id DIALOG[EX] x, y, w, h", then keyword lines up to BEGIN (only CAPTION and FONT are
  // kept), then control statements up to END.
  bool ParseDialog(std::string& error)
  {
    Dialog d;
    d.id = static_cast<int>(tokens_[pos_].number);
    // Skips the id and the DIALOG or DIALOGEX word that Parse already matched.
    pos_ += 2;
    std::vector<Arg> rect;
    if (!ParseArgs(rect, error))
      return false;
    // Only width and height are kept; x and y must be present but are not checked to be numbers.
    if (rect.size() < 4 || !rect[2].number || !rect[3].number)
      return Fail(error, "dialog " + std::to_string(d.id) + " needs x, y, width, height");
    d.width = static_cast<int>(*rect[2].number);
    d.height = static_cast<int>(*rect[3].number);
    // Each header line is a keyword and its arguments, e.g. STYLE DS_MODALFRAME | WS_POPUP or FONT
    // 8, "Sans"; unknown keywords are parsed and discarded.
    while (pos_ < tokens_.size() && !IsBegin(tokens_[pos_])) {
      const Token& key = tokens_[pos_];
      if (key.kind != TokenKind::Word)
        return Fail(error, "unexpected '" + key.text + "' in dialog " + std::to_string(d.id));
      ++pos_;
      std::vector<Arg> args;
      if (!ParseArgs(args, error))
        return false;
      // FONT needs points then a quoted face name; any further DIALOGEX font arguments are
      // ignored.
      if (key.text == "CAPTION" && !args.empty() && args[0].string)
        d.caption = *args[0].string;
      else if (key.text == "FONT" && args.size() >= 2 && args[0].number && args[1].string) {
        d.fontPoints = static_cast<int>(*args[0].number);
        d.fontName = *args[1].string;
      }
    }
    if (pos_ >= tokens_.size())
      return Fail(error, "dialog " + std::to_string(d.id) + " has no BEGIN");
    ++pos_;
    while (pos_ < tokens_.size() && !IsEnd(tokens_[pos_])) {
      if (!ParseControl(d, error))
        return false;
    }
    if (pos_ >= tokens_.size())
      return Fail(error, "dialog " + std::to_string(d.id) + " has no END");
    ++pos_;
    // A dialog enters the map only after its END is read, so a parse failure leaves no partial
    // dialog behind.
    dialogs_[d.id] = std::move(d);
    return true;
  }

  // Exact match on the uppercased style name, so CBS_DROPDOWNLIST does not count as CBS_DROPDOWN.
  static bool Has(const std::vector<std::string>& styles, const char* style)
  {
    return std::find(styles.begin(), styles.end(), style) != styles.end();
  }

  // Parses one control statement, maps its keyword or class and styles to a control kind, and
  // appends it to the dialog; spin arrows add nothing.
  bool ParseControl(Dialog& d, std::string& error)
  {
    // Cleared first so an error before the keyword reports the current token's line, not a
    // previous control's.
    statement_line_ = 0;
    if (!At(TokenKind::Word))
      return Fail(error, "expected a control statement");
    statement_line_ = Line();
    const std::string key = tokens_[pos_++].text;
    std::vector<Arg> args;
    if (!ParseArgs(args, error))
      return false;
    // Reads argument i as a number; false when it is absent, a string, or a style word without any
    // number.
    auto number = [&](std::size_t i, long& v) {
      if (i >= args.size() || !args[i].number)
        return false;
      v = *args[i].number;
      return true;
    };
    Control c;
    std::vector<std::string> styles;
    long id = 0, x = 0, y = 0, w = 0, h = 0;
    std::string cls, class_name;
    // Short forms take text first, then id and position; ICON may omit width and height, which
    // then stay 0.
    if (key == "LTEXT" || key == "RTEXT" || key == "CTEXT" || key == "GROUPBOX" ||
        key == "PUSHBUTTON" || key == "DEFPUSHBUTTON" || key == "CHECKBOX" ||
        key == "AUTOCHECKBOX" || key == "ICON") {
      if (args.empty() || !args[0].string || !number(1, id) || !number(2, x) || !number(3, y) ||
          (key != "ICON" && (!number(4, w) || !number(5, h))))
        return Fail(error, key + " needs \"text\", id, x, y, width, height");
      c.text = *args[0].string;
      // The seventh argument, when present, holds the style expression; its numeric part is not
      // used.
      if (args.size() > 6)
        styles = args[6].styles;
      cls = key;
    } else if (key == "EDITTEXT" || key == "LISTBOX" || key == "COMBOBOX") {
      if (!number(0, id) || !number(1, x) || !number(2, y) || !number(3, w) || !number(4, h))
        return Fail(error, key + " needs id, x, y, width, height");
      if (args.size() > 5)
        styles = args[5].styles;
      cls = key;
    } else if (key == "CONTROL") {
      if (args.size() < 8 || !args[0].string || !number(1, id) || !args[2].string ||
          !number(4, x) || !number(5, y) || !number(6, w) || !number(7, h))
        return Fail(error, "CONTROL needs \"text\", id, \"class\", style, x, y, width, height");
      c.text = *args[0].string;
      cls = "CLASS:" + Upper(*args[2].string);
      // Kept as written, for the unknown-class message.
      class_name = *args[2].string;
      styles = args[3].styles;
    } else {
      return Fail(error, "unknown control statement " + key);
    }
    c.id = static_cast<int>(id);
    c.rect = { static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h) };

    if (cls == "LTEXT" || cls == "RTEXT" || cls == "CTEXT") {
      c.kind = ControlKind::StaticText;
      c.align = cls == "RTEXT"   ? TextAlign::Right
                : cls == "CTEXT" ? TextAlign::Centre
                                 : TextAlign::Left;
    } else if (cls == "GROUPBOX") {
      c.kind = ControlKind::GroupBox;
    } else if (cls == "PUSHBUTTON" || cls == "DEFPUSHBUTTON") {
      c.kind = ControlKind::PushButton;
      c.defaultButton = cls == "DEFPUSHBUTTON";
    } else if (cls == "CHECKBOX" || cls == "AUTOCHECKBOX") {
      c.kind = ControlKind::CheckBox;
    } else if (cls == "ICON") {
      c.kind = ControlKind::Picture;
    } else if (cls == "EDITTEXT" || cls == "CLASS:EDIT") {
      c.kind = ControlKind::TextField;
    } else if (cls == "LISTBOX" || cls == "CLASS:LISTBOX") {
      c.kind = ControlKind::ListBox;
    } else if (cls == "COMBOBOX" || cls == "CLASS:COMBOBOX") {
      // A combo box is editable only with CBS_DROPDOWN or CBS_SIMPLE; without either, e.g.
      // CBS_DROPDOWNLIST alone, it becomes a drop-down list.
      c.kind = Has(styles, "CBS_DROPDOWN") || Has(styles, "CBS_SIMPLE") ? ControlKind::ComboEdit
                                                                        : ControlKind::DropDownList;
    } else if (cls == "CLASS:STATIC") {
      if (Has(styles, "SS_BITMAP") || Has(styles, "SS_ICON") || Has(styles, "SS_CENTERIMAGE"))
        c.kind = ControlKind::Picture;
      else {
        c.kind = ControlKind::StaticText;
        c.align = Has(styles, "SS_RIGHT")    ? TextAlign::Right
                  : Has(styles, "SS_CENTER") ? TextAlign::Centre
                                             : TextAlign::Left;
      }
    } else if (cls == "CLASS:BUTTON") {
      // Check-box styles are tested before BS_GROUPBOX; any other button style, including none,
      // yields a push button.
      if (Has(styles, "BS_AUTOCHECKBOX") || Has(styles, "BS_CHECKBOX") ||
          Has(styles, "BS_3STATE") || Has(styles, "BS_AUTO3STATE"))
        c.kind = ControlKind::CheckBox;
      else if (Has(styles, "BS_GROUPBOX"))
        c.kind = ControlKind::GroupBox;
      else {
        c.kind = ControlKind::PushButton;
        c.defaultButton = Has(styles, "BS_DEFPUSHBUTTON");
      }
    } else if (cls == "CLASS:MSCTLS_PROGRESS32") {
      c.kind = ControlKind::ProgressBar;
    } else if (cls == "CLASS:SYSTABCONTROL32") {
      c.kind = ControlKind::TabControl;
    } else if (cls == "CLASS:ZOLTGRID") {
      c.kind = ControlKind::Grid;
    } else if (cls == "CLASS:INTEGERSPIN") {
      c.kind = ControlKind::SpinField;
    } else if (cls == "CLASS:MSCTLS_UPDOWN32") {
      // Reset here because this early return skips the reset at the end.
      statement_line_ = 0;
      return true; // the arrows of a spin field come with the field itself
    } else {
      return Fail(error, "unknown control class " + class_name);
    }
    // These flags are set from styles for every kind, whether or not the style suits it, e.g.
    // BS_MULTILINE on a text field still sets multiLine.
    c.multiSelection = Has(styles, "LBS_EXTENDEDSEL") || Has(styles, "LBS_MULTIPLESEL");
    c.readOnlyStyle = Has(styles, "ES_READONLY");
    c.multiLine = Has(styles, "BS_MULTILINE") || Has(styles, "ES_MULTILINE");
    // Only text fields take alignment from ES_RIGHT; static-text alignment was chosen above.
    if (c.kind == ControlKind::TextField && Has(styles, "ES_RIGHT"))
      c.align = TextAlign::Right;
    // A second control with an id already in this dialog is an error, since descriptions find
    // controls by id.
    if (d.Find(c.id) != nullptr)
      return Fail(error,
                  "dialog " + std::to_string(d.id) + " holds control " + std::to_string(c.id) +
                    " twice");
    d.controls.push_back(std::move(c));
    statement_line_ = 0;
    return true;
  }

  const std::vector<Token>& tokens_;
  std::map<int, Dialog>& dialogs_;
  // Index of the next unread token; every parse step moves it forward.
  std::size_t pos_ = 0;
  int statement_line_ = 0; // line of the control statement being parsed
};

// ---- Description texts ---------------------------------------------------------------------

bool SplitDescriptionLine(std::string_view line,
                          std::vector<std::string>& words,
                          std::vector<bool>& quoted)
{
  // Splits a description line into words: whitespace separates them, a quoted string (converted to
  // Latin-1) is one word, and ';' starts a comment. quoted runs parallel to words, and both are
  // appended to, not cleared.
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ';')
      break;
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    std::string word;
    if (c == '"') {
      if (!ReadQuoted(line, i, word))
        return false;
      words.push_back(std::move(word));
      quoted.push_back(true);
      continue;
    }
    // An unquoted word ends at whitespace or ';', so 12;note yields just 12.
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) && line[i] != ';')
      word += line[i++];
    words.push_back(word);
    quoted.push_back(false);
  }
  return true;
}

// Base 10 only, and the whole string must be consumed: "12" gives 12, while "12a" and "" fail.
bool ToInt(const std::string& s, int& value)
{
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end != '\0')
    return false;
  value = static_cast<int>(v);
  return true;
}

// ---- Embedded templates --------------------------------------------------------------------

struct TemplateStore
{
  // Set before loading starts, so the load runs once even when it records errors.
  bool loaded = false;
  // Dialogs by id: the embedded ones plus any registered later, which replace entries with the
  // same id.
  std::map<int, Dialog> dialogs;
  // One line per failed embedded file, each prefixed with the file's resource path.
  std::string errors;
};

// Function-local static, so the store is built on first use and shared by every lookup.
TemplateStore& Store()
{
  static TemplateStore store;
  return store;
}

void LoadEmbeddedTemplates()
{
  TemplateStore& store = Store();
  if (store.loaded)
    return;
  store.loaded = true;
  // Called before the resource tree is listed below.
  resources::InitialiseResources();
  std::map<int, Dialog> parsed;
  // Each .rc file in the tree, subfolders included, is parsed on its own; a failing file
  // contributes no dialogs, even those parsed before its error, while the other files still load.
  QDirIterator it(":/resources", { "*.rc" }, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    std::string text, error;
    if (!ReadResourceFile(path, text))
      continue;
    std::map<int, Dialog> dialogs;
    if (!ParseResourceScript(text, dialogs, error)) {
      store.errors += path.toStdString() + ": " + error + "\n";
      continue;
    }
    // A dialog id defined in two files keeps the one from the file the iterator lists later.
    for (auto& [id, d] : dialogs)
      parsed[id] = std::move(d);
  }
  // Each dialog then takes its optional description, e.g. dialog_101.txt for id 101; a missing
  // file is no error, and a bad one records an error but keeps the dialog with the lines applied
  // before the failing one.
  for (auto& [id, d] : parsed) {
    std::string text, error;
    const QString path = QString(":/resources/dialog_%1.txt").arg(id);
    if (ReadResourceFile(path, text) && !ApplyDialogDescription(text, d, error))
      store.errors += path.toStdString() + ": " + error + "\n";
    store.dialogs[id] = std::move(d);
  }
}

} // namespace

// ---- Functions -------------------------------------------------------------------------------

bool ParseResourceScript(std::string_view script,
                         std::map<int, Dialog>& dialogs,
                         std::string& error)
{
  // Tokenizes the whole script first, so a lexical error is reported before any dialog is added.
  std::vector<Token> tokens;
  if (!Tokenize(script, tokens, error))
    return false;
  // An empty or comment-only script is valid and yields nothing; this also keeps the parser's
  // Line() off an empty token list.
  if (tokens.empty())
    return true;
  ScriptParser parser(tokens, dialogs);
  return parser.Parse(error);
}

// Applies an INI-like description to a parsed dialog: a [Section] header chooses how later lines
// are read, and outside [Dialog] each line starts with an id of a control in the dialog. Changes
// are made in place and stop at the first bad line, which leaves earlier changes applied.
bool ApplyDialogDescription(std::string_view description, Dialog& d, std::string& error)
{
  // Uppercased current header; empty until the first one, so a control line before any header
  // fails.
  std::string section;
  int line_number = 0;
  // Line numbers count from 1, and blank or comment-only lines still count.
  for (const std::string_view line : TextLines(description)) {
    ++line_number;
    std::vector<std::string> w;
    std::vector<bool> quoted;
    auto fail = [&](const std::string& what) {
      error = "line " + std::to_string(line_number) + ": " + what;
      return false;
    };
    if (!SplitDescriptionLine(line, w, quoted))
      return fail("unterminated string");
    if (w.empty())
      continue;
    // A header is a first word of at least three characters wrapped in brackets, matched
    // case-insensitively, e.g. [fields] selects [FIELDS]; words after it are ignored.
    if (w[0].size() > 2 && w[0].front() == '[' && w[0].back() == ']') {
      section = Upper(w[0]);
      continue;
    }
    // [Dialog] lines give flags and the resize control id; flags must parse as an integer but are
    // not stored.
    if (section == "[DIALOG]") {
      int flags = 0, resize = 0;
      if (w.size() < 2 || !ToInt(w[0], flags) || !ToInt(w[1], resize))
        return fail("[Dialog] needs flags and the resize control");
      d.resizeControl = resize;
      continue;
    }
    int id = 0;
    if (!ToInt(w[0], id))
      return fail("expected a control id");
    Control* c = d.Find(id);
    if (c == nullptr)
      return fail("dialog " + std::to_string(d.id) + " has no control " + w[0]);
    // Retypes a control, e.g. "12 double %.2f" makes control 12 a double field with that format;
    // file keeps a text field but marks it as a file name.
    if (section == "[FIELDS]") {
      const std::string kind = w.size() > 1 ? Upper(w[1]) : "";
      if (kind == "DOUBLE") {
        c->kind = ControlKind::DoubleField;
        if (w.size() > 2)
          c->format = w[2];
      } else if (kind == "INTEGER") {
        c->kind = ControlKind::IntegerField;
      } else if (kind == "SPIN") {
        c->kind = ControlKind::SpinField;
      } else if (kind == "TEXT") {
        c->kind = ControlKind::TextField;
      } else if (kind == "FILE") {
        c->kind = ControlKind::TextField;
        c->fileName = true;
      } else {
        return fail("[Fields] kind must be double, integer, spin, text or file");
      }
    } else if (section == "[RANGES]") {
      // hasRange is set only when both bounds parse; the minimum is not compared with the maximum.
      if (w.size() < 3 || !ToInt(w[1], c->rangeMin) || !ToInt(w[2], c->rangeMax))
        return fail("[Ranges] needs id, minimum and maximum");
      c->hasRange = true;
    } else if (section == "[CHECKS]") {
      if (w.size() < 2 || !ToInt(w[1], c->checked))
        return fail("[Checks] needs id and 0 or 1");
    } else if (section == "[MENUS]") {
      int count = 0, selected = 0;
      // The word count must be 3 plus count, e.g. "7 2 1 Low High" gives items Low and High with
      // the first marked; a selected value of 0 or out of range marks none but is still stored as
      // option.
      if (w.size() < 3 || !ToInt(w[1], count) || !ToInt(w[2], selected) ||
          static_cast<int>(w.size()) != 3 + count)
        return fail("[Menus] needs id, count, selected item and count items");
      c->items.assign(w.begin() + 3, w.end());
      c->selected.assign(c->items.size(), 0);
      c->option = selected;
      if (selected >= 1 && selected <= count)
        c->selected[selected - 1] = 1;
    } else if (section == "[LENGTHS]") {
      if (w.size() < 2 || !ToInt(w[1], c->maxLength))
        return fail("[Lengths] needs id and a length");
    } else if (section == "[COLOURS]") {
      // Only white is accepted, by name or as FFFFFF, in any letter case.
      if (w.size() < 2 || (Upper(w[1]) != "WHITE" && Upper(w[1]) != "FFFFFF"))
        return fail("[Colours] supports the white background only");
      c->whiteBackground = true;
    } else if (section == "[FONTS]") {
      // The face name must be a quoted word so it may hold spaces, e.g. 5 "Sans Serif" 10 700.
      if (w.size() < 4 || !quoted[1] || !ToInt(w[2], c->fontPoints) || !ToInt(w[3], c->fontWeight))
        return fail("[Fonts] needs id, \"name\", points and weight");
      c->fontName = w[1];
    } else if (section == "[TABS]") {
      // Each [Tabs] line replaces the page list; the first page becomes current, or 0 when the
      // list is empty.
      c->pages.clear();
      for (std::size_t i = 1; i < w.size(); ++i) {
        int page = 0;
        if (!ToInt(w[i], page))
          return fail("[Tabs] needs page dialog ids");
        c->pages.push_back(page);
      }
      c->currentPage = c->pages.empty() ? 0 : c->pages.front();
    } else if (section == "[GRIDS]") {
      // [Grids] names the dialog used as a row template and the maximum row count.
      if (w.size() < 3 || !ToInt(w[1], c->templateDialog) || !ToInt(w[2], c->maxRows))
        return fail("[Grids] needs id, template dialog and maximum rows");
    } else {
      return fail("unknown section " + section);
    }
  }
  return true;
}

// Returns a pointer into the store's map; it stays valid as entries are added, though registering
// the same id again replaces the dialog it points at.
const Dialog* DialogTemplate(int dialogId)
{
  LoadEmbeddedTemplates();
  const auto it = Store().dialogs.find(dialogId);
  return it == Store().dialogs.end() ? nullptr : &it->second;
}

// Loads the embedded set first so these dialogs replace embedded ones of the same id, not the
// other way round. One description is applied to every dialog in the script; if it fails for one,
// dialogs stored before it stay registered.
bool RegisterDialogTemplates(std::string_view script,
                             std::string_view description,
                             std::string& error)
{
  LoadEmbeddedTemplates();
  std::map<int, Dialog> dialogs;
  if (!ParseResourceScript(script, dialogs, error))
    return false;
  for (auto& [id, d] : dialogs) {
    if (!description.empty() && !ApplyDialogDescription(description, d, error))
      return false;
    Store().dialogs[id] = std::move(d);
  }
  return true;
}

// Empty when every embedded file loaded; the reference points into the static store.
const std::string& ResourceErrors()
{
  LoadEmbeddedTemplates();
  return Store().errors;
}

// Splits on '\n' and drops one trailing '\r' per line; the views point into text, which must
// outlive them. The loop runs once past the last newline, so "a\nb\n" gives three lines, the last
// empty, and empty text gives one empty line.
std::vector<std::string_view> TextLines(std::string_view text)
{
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos)
      end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Copies the bytes unchanged, with no encoding conversion; false only when the file cannot be
// opened.
bool ReadResourceFile(const QString& path, std::string& text)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return false;
  const QByteArray bytes = file.readAll();
  text.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  return true;
}

// E.g. image 3 maps to :/resources/bitmap_3.png; the file's existence is not checked.
std::string BitmapResourcePath(int imageId)
{
  return ":/resources/bitmap_" + std::to_string(imageId) + ".png";
}

// Decodes UTF-8 sequences and keeps code points up to 0xFF as single bytes, writing '?' for higher
// ones. A byte that does not begin a complete, well-formed sequence passes through unchanged, so
// text that is already Latin-1 survives.
std::string Utf8ToLatin1(std::string_view s)
{
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // The lead byte gives the length: 110xxxxx means 2, 1110xxxx means 3, 11110xxx means 4; any
    // other byte gets 1, which counts as invalid below.
    int length = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    unsigned code = length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
    bool valid = length > 1 && i + length <= s.size();
    for (int k = 1; valid && k < length; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      valid = (cc & 0xC0) == 0x80;
      code = (code << 6) | (cc & 0x3F);
    }
    if (!valid) { // not UTF-8: take the byte as Latin-1 already
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // E.g. C3 A9 decodes to 0xE9 and stays one byte, while E2 82 AC decodes to 0x20AC and becomes
    // '?'.
    out += code <= 0xFF ? static_cast<char>(code) : '?';
    i += length;
  }
  return out;
}

// ASCII is copied as is and each byte from 0x80 up becomes two, so Utf8ToLatin1 gives back the
// original bytes.
std::string Latin1ToUtf8(std::string_view s)
{
  std::string out;
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80)
      out += ch;
    else {
      // The top two bits go into the lead byte, which is always 0xC2 or 0xC3, and the low six into
      // the continuation byte, e.g. 0xE9 becomes C3 A9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

} // namespace zolt::kit
