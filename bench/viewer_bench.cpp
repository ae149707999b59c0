// zolt-viewer-bench: opens a file in the kit's text editor through the Qt view, as "Save and
// view" does, and times the opening (the file read and the window painted) and searches of
// the viewer's menu. A measuring tool for developers, not part of the program.
//
//   zolt-viewer-bench FILE [WORD ...]
//
// Run it on a display (xvfb-run) or with QT_QPA_PLATFORM=offscreen. zolt-output-bench
// --runs 175 --layouts 1 makes a file of 50 MB.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>
#include <QWidget>

#include "kit/kit.h"
#include "kit/qt/qt_view.h"
#include "kit/text_editor.h"

using namespace zolt;

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

//! Lets Qt show and paint what changed.
void Paint(int window)
{
  QCoreApplication::processEvents();
  if (QWidget* top = kit::WindowWidget(window))
    top->repaint();
  QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
  if (argc < 2) {
    std::fprintf(stderr, "usage: zolt-viewer-bench FILE [WORD ...]\n");
    return 2;
  }
  QApplication application(argc, argv);
  kit::KitInitialise();
  kit::WindowOpen(kit::SysMenuOn, 100, 100, 640, 480, 0, "Root");
  const std::string name = argv[1];
  std::vector<std::string> words{ "velocity", "power" };
  if (argc > 2)
    words.assign(argv + 2, argv + argc);

  const auto start = std::chrono::steady_clock::now();
  const int window = kit::WindowOpenChild(647, 200, 100, 960, 480, 0, name);
  if (!kit::WEditFile(name, kit::EDIT_VIEW_ONLY, 30001, 288, 4, 9)) {
    std::fprintf(stderr, "zolt-viewer-bench: cannot read %s\n", name.c_str());
    return 1;
  }
  Paint(window);
  const kit::Editor* e = kit::FindEditor(window);
  std::printf("open: %.1f MB, %zu lines in %.3f s\n",
              double(e->text.size()) / 1e6,
              e->lineStarts.size(),
              SecondsSince(start));

  // A menu search from the caret, and again from the start when nothing follows it.
  for (const std::string& word : words) {
    for (int k = 0; k < 3; ++k) {
      const auto t = std::chrono::steady_clock::now();
      const bool found = kit::WEditFind(word, 43) || kit::WEditFind(word, 42);
      Paint(window);
      std::printf("search \"%s\": %s at %zu in %.3f s\n",
                  word.c_str(),
                  found ? "found" : "not found",
                  e->selectionStart,
                  SecondsSince(t));
    }
  }
  // A run clicked in the main list: the head of its block, case-sensitive from the start.
  for (const char* head : { "R2", "R170" }) {
    const auto t = std::chrono::steady_clock::now();
    const bool found = kit::WEditFind(head, 40);
    Paint(window);
    std::printf("run head \"%s\": %s at %zu in %.3f s\n",
                head,
                found ? "found" : "not found",
                e->selectionStart,
                SecondsSince(t));
  }
  // The worst case: a word that is nowhere, so both searches read the whole text.
  const auto t = std::chrono::steady_clock::now();
  const bool found = kit::WEditFind("no such word", 43) || kit::WEditFind("no such word", 42);
  std::printf(
    "search of a missing word: %s in %.3f s\n", found ? "found" : "not found", SecondsSince(t));
  kit::KitShutdown();
  return 0;
}
