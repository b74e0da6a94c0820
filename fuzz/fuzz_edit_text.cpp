// Bytes as a session at the display's edit box (the real TEdit, offscreen):
// characters typed one by one or as one composed text, editing keys, an input
// method's commit, clipboard texts (valid UTF-8 or not) pasted, and texts set
// by the program, in the order the input gives. After every step:
//  - typing and pasting never make the text longer than the display's limit
//    in bytes of code page 932 (nor a longer text set by the program any
//    longer), and what they insert is whole code page 932 characters;
//  - they bring no NUL and no line break;
//  - undo and redo only give back a text the box held before;
//  - a text set by the program that has a code page 932 form reads back as it
//    was set.
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "calc/engine/calculator.h"
#include "calc/runtime/cp932.h"
#include "class_library/cp932_text.h"
#include "class_library/edit.h"

namespace {

// The step's texts, for the report of a broken rule.
QString g_before, g_after;

void Check(bool ok, const char* rule) {
  if (ok) return;
  std::fprintf(stderr, "broken: %s\nbefore: %s\nafter:  %s\n", rule,
               g_before.toUtf8().toHex(' ').constData(), g_after.toUtf8().toHex(' ').constData());
  std::abort();
}

// The bytes the input hands to one step: a length byte, then that many bytes
// (fewer at the end of the input).
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;

  bool AtEnd() const { return at >= size; }
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  std::string Bytes(size_t most) {
    const size_t length = std::min<size_t>(Byte() % (most + 1), size - at);
    std::string bytes(reinterpret_cast<const char*>(data + at), length);
    at += length;
    return bytes;
  }
};

struct EditingKey {
  int key;
  Qt::KeyboardModifiers modifiers;
};

// Keys that move, select, delete, cut, copy, paste, undo and redo.
const EditingKey kEditingKeys[] = {
    {Qt::Key_Backspace, Qt::NoModifier}, {Qt::Key_Delete, Qt::NoModifier},
    {Qt::Key_Left, Qt::NoModifier},      {Qt::Key_Right, Qt::NoModifier},
    {Qt::Key_Left, Qt::ShiftModifier},   {Qt::Key_Right, Qt::ShiftModifier},
    {Qt::Key_Home, Qt::NoModifier},      {Qt::Key_End, Qt::ShiftModifier},
    {Qt::Key_A, Qt::ControlModifier},    {Qt::Key_X, Qt::ControlModifier},
    {Qt::Key_C, Qt::ControlModifier},    {Qt::Key_V, Qt::ControlModifier},
    {Qt::Key_Insert, Qt::ShiftModifier}, {Qt::Key_Z, Qt::ControlModifier},
    {Qt::Key_Y, Qt::ControlModifier},    {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
    {Qt::Key_Backspace, Qt::ControlModifier}, {Qt::Key_Delete, Qt::ControlModifier},
    {Qt::Key_Return, Qt::NoModifier},    {Qt::Key_Enter, Qt::NoModifier},
};

bool IsUndoOrRedo(const EditingKey& k) {
  return k.key == Qt::Key_Z || k.key == Qt::Key_Y;
}

void Press(TEdit& edit, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(&edit, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(&edit, &release);
}

// A key's code for a typed character, as the platform would give it for
// letters and digits; anything else arrives as an unknown key with its text.
int KeyFor(const QString& character) {
  const char16_t c = character.front().toUpper().unicode();
  if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')) return c;
  return Qt::Key_unknown;
}

void SetClipboard(Reader& in) {
  const uint8_t how = in.Byte();
  const std::string bytes = in.Bytes(64);
  if (how % 2 == 0) {
    QApplication::clipboard()->setText(QString::fromUtf8(bytes.data(), bytes.size()));
  } else {
    // Raw bytes under the text type, as another program may offer them: not
    // necessarily UTF-8.
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("text/plain"), QByteArray(bytes.data(), bytes.size()));
    QApplication::clipboard()->setMimeData(mime);
  }
}

qsizetype Count(const QString& text, QChar c) { return text.count(c); }

// What typing or pasting may have done to `before`, read in `after`.
void CheckUserInput(const QString& before, const QString& after) {
  const int before_bytes = Cp932Length(before);
  const int after_bytes = Cp932Length(after);
  Check(after_bytes <= std::max(calc::kDisplayMaxBytes, before_bytes), "longer than the limit");
  if (after_bytes > before_bytes)
    Check(after_bytes <= calc::kDisplayMaxBytes, "grew past the limit");
  for (const QChar c : {QChar(u'\0'), QChar(u'\n'), QChar(u'\r')})
    Check(Count(after, c) <= Count(before, c), "brought a NUL or a line break");
  // The inserted part is what lies between the common start and end.
  qsizetype head = 0;
  while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
  qsizetype tail = 0;
  while (tail < before.size() - head && tail < after.size() - head &&
         before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
    ++tail;
  QString inserted = after.mid(head, after.size() - head - tail);
  // A character that the common ends cut in two is part of what changed.
  if (head > 0 && !inserted.isEmpty() && inserted.front().isLowSurrogate())
    inserted.prepend(after[head - 1]);
  if (tail > 0 && !inserted.isEmpty() && inserted.back().isHighSurrogate())
    inserted.append(after[after.size() - tail]);
  // Whole code page 932 characters only: the inserted text survives the trip
  // to the calculator's bytes and back unchanged.
  Check(QStringFromAnsi(AnsiFromQString(inserted)) == inserted,
        "inserted what is not whole code page 932 characters");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // One application for the whole process, as Qt allows only one. It is
  // never destroyed: at exit Qt's own globals go first, and an application
  // torn down after them crashes.
  static QApplication* const app = new QApplication(*argc, *argv);
  (void)app;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QApplication::clipboard()->clear();
  TEdit edit(nullptr);
  edit.SetMaxLength(calc::kDisplayMaxBytes);
  std::set<QString> held{edit.text()};
  Reader in{data, size};
  while (!in.AtEnd()) {
    const QString before = edit.text();
    bool user_input = true;
    bool undo = false;
    switch (in.Byte() % 6) {
      case 0: {  // characters typed one by one, or one composed text
        const bool composed = in.Byte() % 2;
        const std::string bytes = in.Bytes(24);
        const QString text = QString::fromUtf8(bytes.data(), bytes.size());
        if (composed) {
          if (!text.isEmpty()) Press(edit, Qt::Key_unknown, Qt::NoModifier, text);
        } else {
          for (const uint code_point : text.toUcs4()) {
            const char32_t ucs4 = code_point;
            const QString character = QString::fromUcs4(&ucs4, 1);
            Press(edit, KeyFor(character), Qt::NoModifier, character);
          }
        }
        break;
      }
      case 1: {
        const EditingKey& k = kEditingKeys[in.Byte() % std::size(kEditingKeys)];
        undo = IsUndoOrRedo(k);
        Press(edit, k.key, k.modifiers, QString());
        break;
      }
      case 2:
        SetClipboard(in);
        break;
      case 3: {  // an input method's commit
        const std::string bytes = in.Bytes(24);
        QInputMethodEvent commit;
        commit.setCommitString(QString::fromUtf8(bytes.data(), bytes.size()));
        QApplication::sendEvent(&edit, &commit);
        break;
      }
      case 4: {  // a text set by the program
        user_input = false;
        const std::string bytes = in.Bytes(40);
        edit.SetText(calc::AnsiString(bytes));
        // Bytes that are the code page 932 form of their own text read back.
        g_before = before;
        g_after = edit.text();
        if (calc::Cp932FromUtf8(calc::Utf8FromCp932(bytes)) == bytes)
          Check(edit.Text().bytes() == bytes, "a text set did not read back");
        break;
      }
      case 5: {  // a printable character with a modifier: a shortcut, not typing
        const std::string bytes = in.Bytes(4);
        const QString text = QString::fromUtf8(bytes.data(), bytes.size());
        const Qt::KeyboardModifiers modifiers[] = {Qt::ControlModifier, Qt::AltModifier,
                                                   Qt::ControlModifier | Qt::AltModifier,
                                                   Qt::MetaModifier};
        if (!text.isEmpty())
          Press(edit, KeyFor(text), modifiers[in.Byte() % std::size(modifiers)], text);
        break;
      }
    }
    const QString after = edit.text();
    g_before = before;
    g_after = after;
    if (undo) {
      Check(held.count(after) == 1, "undo or redo gave a text never held");
    } else if (user_input) {
      CheckUserInput(before, after);
    }
    held.insert(after);
  }
  return 0;
}
