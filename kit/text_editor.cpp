/*
 * Loads a file into the editor of the current window and searches its text. WEditFile reads the
 * file with line ends made uniform, records where each line starts and replaces the window's
 * editor. WEditFind and UserSetEditorSelection then move that editor's selection and caret. Each
 * function finds its window in the model, so a window that is not open, or has no editor, makes it
 * do nothing or return false. WEditFile and WEditFind tell the backend what changed; the user's
 * own selection changes are not reported back.
 */
#include "kit/text_editor.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "kit/kit_backend.h"
#include "kit/kit_model.h"

namespace zolt::kit {

namespace {

//! Lower case of a Latin-1 letter (A-Z and the accented capitals but the multiplication sign).
unsigned char Folded(char c)
{
  const auto u = static_cast<unsigned char>(c);
  // Lowercasing adds 32: 'A' (65) becomes 'a' (97), and 0xC0 becomes 0xE0.
  if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7))
    return static_cast<unsigned char>(u + 32);
  return u;
}

//! The file's bytes with CR LF and lone CRs turned into LF, ending with LF.
bool ReadLines(std::string_view fileName, std::string& text)
{
  std::ifstream in{ std::string(fileName), std::ios::binary };
  if (!in)
    return false;
  // The whole file is read at once; bad() reports a read error, which end of file alone does not
  // cause.
  const std::string raw{ std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
  if (in.bad())
    return false;
  text.clear();
  text.reserve(raw.size() + 1);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // For example, "a\r\nb\rc" becomes "a\nb\nc\n", since a CR swallows the LF that follows it.
    if (raw[i] == '\r') {
      text += '\n';
      if (i + 1 < raw.size() && raw[i + 1] == '\n')
        ++i;
    } else {
      text += raw[i];
    }
  }
  // An empty file stays empty, with no LF added.
  if (!text.empty() && text.back() != '\n')
    text += '\n';
  return true;
}

Editor* CurrentEditor()
{
  Model& m = TheModel();
  const auto it = m.windows.find(m.currentWindow);
  return it == m.windows.end() ? nullptr : it->second.editor.get();
}

} // namespace

bool WEditFile(std::string_view fileName, int, int menuId, int, int, int)
{
  Model& m = TheModel();
  const auto it = m.windows.find(m.currentWindow);
  if (it == m.windows.end())
    return false;
  auto editor = std::make_shared<Editor>();
  editor->fileName = std::string(fileName);
  const bool read = ReadLines(fileName, editor->text);
  // A file that cannot be read still replaces the window's editor, with empty text and a single
  // line start.
  if (!read)
    editor->text.clear();
  editor->lineStarts.push_back(0);
  // The loop stops before the final LF so that it does not start an empty line: "a\nb\n" gives
  // line starts {0, 2}.
  for (std::size_t i = 0; i + 1 < editor->text.size(); ++i)
    if (editor->text[i] == '\n')
      editor->lineStarts.push_back(i + 1);
  if (menuId != 0)
    editor->menu = MenuTemplate(menuId);
  it->second.editor = std::move(editor);
  CurrentBackend().EditorChanged(m.currentWindow);
  return read;
}

std::size_t FindText(std::string_view text,
                     std::string_view needle,
                     std::size_t from,
                     bool ignoreCase)
{
  // A `from` equal to the text's size is allowed; only an empty needle can match there.
  if (from > text.size())
    return std::string::npos;
  if (!ignoreCase) {
    const std::size_t at = text.find(needle, from);
    return at;
  }
  // The hash and the equality both fold case, so letters that differ only in case land in the same
  // bucket and compare equal.
  const std::boyer_moore_horspool_searcher searcher(
    needle.begin(),
    needle.end(),
    [](char c) { return std::hash<unsigned char>()(Folded(c)); },
    [](char a, char b) { return Folded(a) == Folded(b); });
  const auto found =
    std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), searcher);
  // An empty needle matches at `from`, even at the end of the text.
  return found == text.end() && !needle.empty() ? std::string::npos
                                                : static_cast<std::size_t>(found - text.begin());
}

bool WEditFind(std::string_view text, int flags)
{
  Editor* e = CurrentEditor();
  if (e == nullptr || text.empty())
    return false;
  const std::size_t from = (flags & FindFromCaret) != 0 ? e->caret : 0;
  const std::size_t at = FindText(e->text, text, from, (flags & FindIgnoreCase) != 0);
  if (at == std::string::npos)
    return false;
  // Without FindSelect, the caret and selection start both sit at the start of the match, leaving
  // nothing selected.
  if ((flags & FindSelect) != 0) {
    e->selectionStart = at;
    e->caret = at + text.size();
  } else {
    e->selectionStart = e->caret = at;
  }
  e->scrollToSelection = (flags & FindScroll) != 0;
  CurrentBackend().EditorSelectionChanged(TheModel().currentWindow);
  return true;
}

const Editor* FindEditor(int windowNumber)
{
  const Model& m = TheModel();
  const auto it = m.windows.find(windowNumber);
  return it == m.windows.end() ? nullptr : it->second.editor.get();
}

void UserSetEditorSelection(int windowNumber, std::size_t selectionStart, std::size_t caret)
{
  Model& m = TheModel();
  const auto it = m.windows.find(windowNumber);
  if (it == m.windows.end() || !it->second.editor)
    return;
  Editor& e = *it->second.editor;
  // Both positions are clamped to the text's size, each on its own, so selectionStart may end up
  // beyond the caret.
  e.selectionStart = std::min(selectionStart, e.text.size());
  e.caret = std::min(caret, e.text.size());
  e.scrollToSelection = false;
}

} // namespace zolt::kit
