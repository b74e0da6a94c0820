// Prints Form1's layout from the program's own table, for the tests that work
// the window from outside (tests/harness/form1_layout.py) and for tst_form1.
// Usage: form1_layout_table FILE
#include <cstdio>

#include "calc/engine/keys.h"
#include "calculator/form1.h"

// Standard output is reopened onto FILE, so every puts and printf below writes there. Exit status
// 2 means a wrong argument count or a file that would not open.
int main(int argc, char** argv) {
  if (argc != 2 || std::freopen(argv[1], "w", stdout) == nullptr) {
    std::fprintf(stderr, "usage: form1_layout_table FILE\n");
    return 2;
  }
  std::puts("# Form1 as the program lays it out (TForm1::kBounds, TForm1::Layout()),");
  std::puts("# generated at build time by form1_layout_table. Pixels at 96 pixels per");
  std::puts("# inch. window: the client area where nothing draws a frame. A control:");
  std::puts("# its place in the client area, caption, own font height or \"window\" for");
  std::puts("# the window's font, and key as replay scripts name it; \"none\": no caption");
  std::puts("# or no key. Controls in creation, tab and stacking order.");
  const QRect window = TForm::ClientGeometry(TForm1::kBounds);
  std::printf("window %d %d %d %d\n", window.x(), window.y(), window.width(), window.height());
  for (const Form1Control& row : TForm1::Layout()) {
    // A row without a key prints "none" in both columns; with one, caption and key are the same
    // string.
    const char* key = row.key ? calc::CaptionOfKey(*row.key) : "none";
    const char* caption = row.key ? key : "none";
    // "window" stays unless the row has a height of its own: 0 means the window's font.
    char font[16] = "window";
    if (row.own_font_height != 0) std::snprintf(font, sizeof font, "%d", row.own_font_height);
    std::printf("%-8s %4d %4d %4d %4d  %-6s %-6s %s\n", row.name, row.left, row.top, row.width,
                row.height, caption, font, key);
  }
  // Buffered output may fail only when it is flushed here, so a full disk still gives status 1.
  return std::fclose(stdout) == 0 ? 0 : 1;
}
