/*
 * Shows a window whose controls keep fixed places, and adds scroll bars when they reach past its
 * right or bottom edge. A resize or a show measures the controls and sets up the bars; a bar's new
 * value, whether from the user, a shrunken range or a focus change, goes through ScrollControlsTo,
 * which moves the controls. offset_ holds how far they are scrolled, and measuring adds it back,
 * so scrolling does not alter the extent.
 */
#include "class_library/form.h"

#include <QApplication>
#include <QScrollBar>

TForm::TForm()
    : QWidget(nullptr),
      horizontal_(new QScrollBar(Qt::Horizontal, this)),
      vertical_(new QScrollBar(Qt::Vertical, this)) {
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  setPalette(palette);
  setAutoFillBackground(true);

  for (QScrollBar* bar : {horizontal_, vertical_}) {
    bar->setFocusPolicy(Qt::NoFocus);  // never in the tab order
    bar->hide();
    connect(bar, &QScrollBar::valueChanged, this, [this] {
      ScrollControlsTo(QPoint(horizontal_->value(), vertical_->value()));
    });
  }
  // Only direct children count, so focus in another window scrolls nothing; `now` is null when no
  // widget has the focus.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now != nullptr && now->parentWidget() == this) ScrollIntoView(now);
  });
}

void TForm::SetBounds(const TBounds& bounds) {
  const QRect client = ClientGeometry(bounds);
  move(client.topLeft());  // Qt places a top-level window by its frame
  resize(client.size());
}

void TForm::Show() {
  show();
  activateWindow();
}

void TForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  UpdateScrollBars();
}

void TForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  UpdateScrollBars();
}

// A control scrolled to x = -30 under an offset of 30 counts as being at 0. Without controls the
// null rectangle has right() = -1, so the width needed is 0 and no bar appears.
QRect TForm::ControlsExtent() const {
  QRect extent;
  for (const QObject* child : children()) {
    const auto* control = qobject_cast<const QWidget*>(child);
    if (control == nullptr || control == horizontal_ || control == vertical_ || control->isWindow())
      continue;
    extent |= control->geometry().translated(offset_);
  }
  return extent;
}

// Each bar takes room from the other's side, so the two are settled together.
void TForm::UpdateScrollBars() {
  const QRect extent = ControlsExtent();
  const int bar_width = vertical_->sizeHint().width();
  const int bar_height = horizontal_->sizeHint().height();
  bool need_horizontal = false;
  bool need_vertical = false;
  // The second round catches a bar made necessary by the other. Controls 300 by 200 in a window
  // 300 by 190, with bars 15 thick, need only the vertical bar at first; that leaves a width of
  // 285, so the horizontal one follows.
  for (int round = 0; round < 2; ++round) {
    need_horizontal = extent.right() + 1 > width() - (need_vertical ? bar_width : 0);
    need_vertical = extent.bottom() + 1 > height() - (need_horizontal ? bar_height : 0);
  }
  const int view_width = width() - (need_vertical ? bar_width : 0);
  const int view_height = height() - (need_horizontal ? bar_height : 0);

  horizontal_->setGeometry(0, view_height, view_width, bar_height);
  // An unneeded bar gets the range 0 to 0, which brings its value, and so the controls, back to
  // the start.
  horizontal_->setRange(0, need_horizontal ? extent.right() + 1 - view_width : 0);
  horizontal_->setPageStep(view_width);
  horizontal_->setVisible(need_horizontal);
  vertical_->setGeometry(view_width, 0, bar_width, view_height);
  vertical_->setRange(0, need_vertical ? extent.bottom() + 1 - view_height : 0);
  vertical_->setPageStep(view_height);
  vertical_->setVisible(need_vertical);
  horizontal_->raise();
  vertical_->raise();
  // A range that shrank has moved the values, and the controls with them.
  ScrollControlsTo(QPoint(horizontal_->value(), vertical_->value()));
}

// `offset` is an absolute position: going from 0 to 15 moves the controls by -15. An unchanged
// offset returns early, so repeated calls do not add up.
void TForm::ScrollControlsTo(QPoint offset) {
  const QPoint delta = offset_ - offset;
  if (delta.isNull()) return;
  offset_ = offset;
  for (QObject* child : children()) {
    auto* control = qobject_cast<QWidget*>(child);
    // Must skip the same children as ControlsExtent, or measured and moved places would drift
    // apart.
    if (control == nullptr || control == horizontal_ || control == vertical_ || control->isWindow())
      continue;
    control->move(control->pos() + delta);
  }
}

void TForm::ScrollIntoView(QWidget* control) {
  const QRect view(0, 0, width() - (vertical_->isVisible() ? vertical_->width() : 0),
                   height() - (horizontal_->isVisible() ? horizontal_->height() : 0));
  const QRect place = control->geometry();
  // Places are relative to the scrolled view, so corrections add to the current offset. In a view
  // 285 wide, a control from 250 to 299 adds min(15, 250) = 15; one from 10 to 309 adds min(25,
  // 10) = 10, putting its left edge at 0.
  QPoint offset = offset_;
  // Just far enough to show it whole, or its top left corner if it is larger.
  if (place.left() < view.left())
    offset.rx() -= view.left() - place.left();
  else if (place.right() > view.right())
    offset.rx() += std::min(place.right() - view.right(), place.left() - view.left());
  if (place.top() < view.top())
    offset.ry() -= view.top() - place.top();
  else if (place.bottom() > view.bottom())
    offset.ry() += std::min(place.bottom() - view.bottom(), place.top() - view.top());
  horizontal_->setValue(offset.x());  // the bars clamp, and scroll the controls
  vertical_->setValue(offset.y());
}
