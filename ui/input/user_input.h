#pragma once

class QString;
class QWidget;

// What a user does to the window, sent through QtTest's input events: the one
// way the replay tool and the window's tests drive it.

// A left click on `key`: press, then release over its centre.
void ClickKey(QWidget* key);

// A click into `edit` and Ctrl+A: its whole text selected, as before typing over it.
void SelectAllOf(QWidget* edit);

// Typing `text` into `target` on the keyboard, a key for each character.
void TypeInto(QWidget* target, const QString& text);
