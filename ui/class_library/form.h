#pragma once

#include <QRect>
#include <QWidget>

class QScrollBar;

// Left and top of a window's frame on the screen; width and height of the frame.
struct TBounds {
  int left, top, width, height;
};

// A top-level window in the button-face colour, placed and sized by its outer
// bounds. When the window is made smaller than its controls, scroll bars
// appear, and the control that gets the focus is scrolled into view.
//
// Outer sizes are those of a sizeable frame of 4 pixels on every side with a
// title bar of 19 pixels above the client area, the frame the window was
// designed with. The client area is what Qt sizes (a window manager adds its
// own frame around it); without a window manager, as on the offscreen
// platform, the window is its client area alone.
class TForm : public QWidget {
 public:
  static constexpr int kFrameWidth = 4;
  static constexpr int kTitleBarHeight = 19;

  TForm();

  QString Caption() const { return windowTitle(); }
  void SetCaption(const QString& caption) { setWindowTitle(caption); }

  // The client area of a window of `bounds` where nothing draws a frame.
  static constexpr QRect ClientGeometry(const TBounds& bounds) {
    return QRect(bounds.left, bounds.top, bounds.width - 2 * kFrameWidth,
                 bounds.height - 2 * kFrameWidth - kTitleBarHeight);
  }

  void SetBounds(const TBounds& bounds);

  void Show();

  QScrollBar* HorizontalScrollBar() const { return horizontal_; }
  QScrollBar* VerticalScrollBar() const { return vertical_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;  // the controls are all there by now

 private:
  // The controls' extent, as if nothing were scrolled.
  QRect ControlsExtent() const;
  void UpdateScrollBars();
  void ScrollControlsTo(QPoint offset);
  void ScrollIntoView(QWidget* control);

  QScrollBar* horizontal_;
  QScrollBar* vertical_;
  QPoint offset_;  // how far the controls are scrolled, in pixels
};
