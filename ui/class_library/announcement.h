#pragma once

#include "class_library/notify_event.h"

class QAccessibleInterface;
class QString;
class QWidget;
class TEdit;

// Speech for what changes away from the focus. A screen reader follows the
// focus: when "=" writes the result into the display, the focus stays on "="
// and the result would go unspoken. Orca 43 speaks an object that is not the
// focus in one case: a notification that shows, and a notification within a
// status bar without its role name, just its text. So every window has a
// status bar with a notification in its accessible tree only: nothing on the
// screen, never visible, never focused.

// The window's status bar of announcements, made on first use; null while no
// assistive technology listens.
QAccessibleInterface* AnnouncementBar(QWidget* window);

// Has a screen reader say `text` now, wherever the focus is.
void Announce(QWidget* window, const QString& text);

// `click`, followed by an announcement of the display's text when the click
// changed it and left the focus away from the display.
TNotifyEvent AnnouncingDisplayChange(TNotifyEvent click, TEdit* display);

// An announcement of the display's text, for what an input method commits
// into it: a screen reader says the key that committed it (Return), not
// the text, though the focus is on the display.
TNotifyEvent AnnouncingDisplayText(TEdit* display);
