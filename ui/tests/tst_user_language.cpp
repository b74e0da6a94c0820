// The program's language: the catalogue the environment asks for, ours with
// Qt's; English when no catalogue fits or one is bad; the spoken names and
// the display's menu in that language, while everything the original
// calculator shows stays the same in every language.
#include <QAccessible>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTranslator>

#include "calc/runtime/cp932.h"
#include "calc/runtime/exceptions.h"
#include "calculator/spoken_names.h"
#include "calculator/user_language.h"
#include "class_library/accessibility.h"
#include "class_library/message_dialog.h"
#include "tests/support/form_fixture.h"
#include "tests/support/ui_test_main.h"

namespace {

// The catalogues as the build made them.
const QString kBuiltCatalogues = QStringLiteral(DENTAKU_BUILT_TRANSLATIONS);

// Finds catalogues by their parent, so only translators that are children of the application
// object are removed. findChildren() returns a list of its own, which deleting them in the loop
// does not disturb.
void RemoveTranslations() {
  for (QTranslator* catalogue : QCoreApplication::instance()->findChildren<QTranslator*>()) {
    QCoreApplication::removeTranslator(catalogue);
    delete catalogue;
  }
}

// What the original calculator shows: its window, pixel by pixel, with a
// calculation on the display, and its two boxes.
struct OriginalLook {
  QImage window;
  QList<ModalBoxes::Box> boxes;
};

// The role as hexadecimal text, so that a failed comparison prints both values. An object without
// an accessible interface gives an empty string, which matches no expected role.
QString Role(QObject* object) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
  return accessible != nullptr ? QString::number(accessible->role(), 16) : QString();
}

// Empty both when the object has no accessible interface and when the interface has no text of
// this kind.
QString AccessibleText(QObject* object, QAccessible::Text kind) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
  return accessible != nullptr ? accessible->text(kind) : QString();
}

// Whether the label that shows `box`'s message says that it describes the box.
bool LabelDescribes(QWidget* box) {
  // Gives no parts for a widget it does not recognise as one of the boxes; that counts as not
  // described, like a box without a label.
  const std::optional<BoxParts> parts = ReadBox(box);
  if (!parts || parts->label == nullptr) return false;
  QAccessibleInterface* label =
      QAccessible::queryAccessibleInterface(const_cast<QLabel*>(parts->label));
  if (label == nullptr) return false;
  // Each entry pairs a related interface with the kind of relation. The box is recognised by the
  // widget behind the interface, not by the interface's own address.
  for (const auto& [target, relation] : label->relations())
    if (target != nullptr && target->object() == box) return true;
  return false;
}

}  // namespace

// Installed catalogues belong to the application object and outlast a form, so they are state that
// the tests share and must clear. There is no init() that starts a form: tests that need one
// choose the language first and then call StartForm(), and the others run without a form.
class TestUserLanguage : public FormFixture {
  Q_OBJECT

 private slots:
  void cleanup();

  // Must stay the first test. Qt Test runs the slots in the order of their declaration, and the
  // cleanup() after this one removes the catalogue that the application object installed at
  // start-up.
  void environmentChoosesTheLanguage();
  void firstLanguageWithACatalogueWins_data();
  void firstLanguageWithACatalogueWins();
  void badCataloguesGiveEnglish_data();
  void badCataloguesGiveEnglish();
  void cataloguesAreFoundFromTheExecutable();
  void originalTextsAndPixelsAreTheSameInEveryLanguage();
  void boxesKeepTheirOkWhateverQtsCatalogueSays();
  void displayMenuSpeaksTheLanguage_data();
  void displayMenuSpeaksTheLanguage();
  void screenReadersFindRolesAndNames_data();
  void screenReadersFindRolesAndNames();
  void glossesSayWhatTheTextsMean_data();
  void glossesSayWhatTheTextsMean();
  void boxDescriptionsReadTheMessageOnce_data();
  void boxDescriptionsReadTheMessageOnce();

 private:
  void UseLanguage(const QString& language);
  OriginalLook LookOfTheOriginal();
};

void TestUserLanguage::cleanup() {
  // Some tests start no form. An open one goes first, so that it is no longer there when removing
  // a translator sends out LanguageChange events.
  if (form != nullptr) EndForm();
  RemoveTranslations();
}

void TestUserLanguage::UseLanguage(const QString& language) {
  RemoveTranslations();
  // An empty `language` stands for English, the language of the source texts, which needs no
  // catalogue. Otherwise InstallTranslations() must report the very language asked for; a mismatch
  // marks the test as failed but returns only from here.
  if (!language.isEmpty()) QCOMPARE(InstallTranslations({language}, {kBuiltCatalogues}), language);
}

// Run once per environment by CTest, EXPECTED_LANGUAGE telling what it asks
// for: the application object has already chosen, from its own folder.
void TestUserLanguage::environmentChoosesTheLanguage() {
  const QString expected = qEnvironmentVariable("EXPECTED_LANGUAGE");
  // Without this check a mistyped value, say "jp", would be taken for a request for English.
  QVERIFY2(expected.isEmpty() || expected == u"ja", "EXPECTED_LANGUAGE is ja or empty");
  const bool japanese = expected == u"ja";
  QCOMPARE(SpokenKeyName(calc::Key::Plus), japanese ? QStringLiteral("たす") : QStringLiteral("Plus"));
  QCOMPARE(SpokenDisplayName(), japanese ? QStringLiteral("表示") : QStringLiteral("Display"));
  // Qt's own catalogue comes with ours.
  QCOMPARE(QCoreApplication::translate("QLineEdit", "&Copy"),
           japanese ? QStringLiteral("コピー(&C)") : QStringLiteral("&Copy"));
}

void TestUserLanguage::firstLanguageWithACatalogueWins_data() {
  QTest::addColumn<QStringList>("languages");
  QTest::addColumn<QString>("installed");
  // Left empty: InstallTranslations() reports English by an empty string, because no catalogue is
  // installed for it.
  const QString english;
  const QString ja = QStringLiteral("ja");
  QTest::newRow("Japanese, Qt's tags") << QStringList{"ja-JP", "ja-Jpan-JP", "ja"} << ja;
  QTest::newRow("Japanese, POSIX name") << QStringList{"ja_JP.UTF-8"} << ja;
  QTest::newRow("upper case") << QStringList{"JA"} << ja;
  QTest::newRow("after languages we lack") << QStringList{"fr", "fr-FR", "ja"} << ja;
  // English ends the search although it has no catalogue, so the "ja" after it is not used. In the
  // row before, "fr" has no catalogue either, but is passed over.
  QTest::newRow("English first") << QStringList{"en", "en-US", "ja"} << english;
  QTest::newRow("C locale") << QStringList{"C"} << english;
  QTest::newRow("unknown languages only") << QStringList{"fr", "xx", "C"} << english;
  QTest::newRow("no languages") << QStringList{} << english;
  QTest::newRow("empty tags") << QStringList{"", "-", "_"} << english;
  // Such tags must neither be cut down to their "ja" nor find a file through "..", "/" or a
  // wildcard.
  QTest::newRow("a path, not a language") << QStringList{"../ja", "ja/../ja", "*"} << english;
  // Its first two letters must not be enough to match "ja".
  QTest::newRow("a language too long") << QStringList{"jaja"} << english;
}

void TestUserLanguage::firstLanguageWithACatalogueWins() {
  QFETCH(QStringList, languages);
  QFETCH(QString, installed);
  RemoveTranslations();
  QCOMPARE(InstallTranslations(languages, {kBuiltCatalogues}), installed);
  // The return value alone could be right with nothing translated, so a text is looked up as well.
  const QString plus = SpokenKeyName(calc::Key::Plus);
  QCOMPARE(plus, installed.isEmpty() ? QStringLiteral("Plus") : QStringLiteral("たす"));
}

void TestUserLanguage::badCataloguesGiveEnglish_data() {
  QTest::addColumn<QByteArray>("content");  // of dentaku_ja.qm; "dir": a folder of that name
  QFile built(QDir(kBuiltCatalogues).filePath(QStringLiteral("dentaku_ja.qm")));
  QVERIFY(built.open(QIODevice::ReadOnly));
  const QByteArray good = built.readAll();
  // With more than 64 bytes, the half kept below is at least 32 bytes long, and so reaches past
  // the 16 of the header-only row.
  QVERIFY(good.size() > 64);
  QTest::newRow("empty file") << QByteArray();
  QTest::newRow("not a catalogue") << QByteArray("this is no catalogue of translations\n");
  QTest::newRow("first half") << good.left(good.size() / 2);
  QTest::newRow("header only") << good.left(16);
  QByteArray scrambled = good;
  // The first 16 bytes, the signature by which Qt knows a catalogue, stay intact. The loader
  // therefore gets past that check and has to cope with damaged contents: bytes 16, 19, 22 and so
  // on become 0xff.
  for (qsizetype i = 16; i < scrambled.size(); i += 3) scrambled[i] = static_cast<char>(0xff);
  QTest::newRow("scrambled after the header") << scrambled;
  QTest::newRow("a folder") << QByteArray("dir");
}

void TestUserLanguage::badCataloguesGiveEnglish() {
  QFETCH(QByteArray, content);
  QTemporaryDir bad;
  QVERIFY(bad.isValid());
  const QString path = QDir(bad.path()).filePath(QStringLiteral("dentaku_ja.qm"));
  // "dir" is a marker and not file content: the catalogue's name then belongs to a folder, which
  // exists but cannot be read as a file.
  if (content == "dir") {
    QVERIFY(QDir(bad.path()).mkdir(QStringLiteral("dentaku_ja.qm")));
  } else {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The QFile goes out of scope at the end of this block, which flushes and closes it before
    // InstallTranslations() looks for the catalogue.
    QCOMPARE(file.write(content), content.size());
  }
  // This folder exists but stays empty, so here the catalogue is missing and not damaged.
  QTemporaryDir missing;
  QVERIFY(missing.isValid());

  for (const QStringList& directories : {QStringList{bad.path()}, QStringList{missing.path()},
                                         QStringList{bad.path(), missing.path()}}) {
    RemoveTranslations();
    // An empty result means English. The lookups that follow show that nothing of the bad
    // catalogue took effect.
    QCOMPARE(InstallTranslations({QStringLiteral("ja")}, directories), QString());
    QCOMPARE(SpokenKeyName(calc::Key::Plus), QStringLiteral("Plus"));
    QCOMPARE(SpokenDisplayName(), QStringLiteral("Display"));
  }
  // A good catalogue further on is still found.
  RemoveTranslations();
  QCOMPARE(InstallTranslations({QStringLiteral("ja")}, {bad.path(), kBuiltCatalogues}),
           QStringLiteral("ja"));
  QCOMPARE(SpokenKeyName(calc::Key::Plus), QStringLiteral("たす"));
}

void TestUserLanguage::cataloguesAreFoundFromTheExecutable() {
  // The path need not exist: what is checked is how the list is built, not what the folders
  // contain.
  const QStringList directories = CatalogueDirectories(QStringLiteral("/opt/x/bin"));
  // Makes sure that entries 0 and 1 exist before they are read. The loop at the end covers any
  // further ones.
  QVERIFY(directories.size() >= 2);
  QCOMPARE(directories[0], QStringLiteral("/opt/x/bin/translations"));
  // The installed place, reached from the executable's folder wherever the
  // installation was moved, then from the prefix it was built for.
  QVERIFY2(directories[1].endsWith(QStringLiteral("/dentaku/translations")),
           qPrintable(directories[1]));
  // The way up from the executable's folder must already be resolved, with no ".." left in the
  // path.
  QVERIFY2(!directories[1].contains(QStringLiteral("..")), qPrintable(directories[1]));
  for (const QString& directory : directories) QVERIFY(QDir::isAbsolutePath(directory));
}

// Starts and ends a form of its own, so both languages are compared from the same fresh state. The
// caller has to choose the language beforehand.
OriginalLook TestUserLanguage::LookOfTheOriginal() {
  OriginalLook look;
  StartForm();
  // A failed check inside StartForm() returns only from there, so the failure has to be asked for
  // before the form is used. The caller then gets a null image and no boxes.
  if (QTest::currentTestFailed()) return look;
  Click(form->Button13);  // 1
  Click(form->Button1);   // +
  // Taken before the boxes open, with 1 and + already pressed.
  look.window = form->grab().toImage();
  ShowMessage(calc::Cp932FromUtf8("だめー"));
  Application->ShowException(calc::EOverflow());
  look.boxes = boxes->Take();
  EndForm();
  return look;
}

void TestUserLanguage::originalTextsAndPixelsAreTheSameInEveryLanguage() {
  UseLanguage(QString());
  const OriginalLook english = LookOfTheOriginal();
  UseLanguage(QStringLiteral("ja"));
  const OriginalLook japanese = LookOfTheOriginal();
  QCOMPARE(english.boxes.size(), 2);
  // Equal counts let the loop below use one index for both lists. Entry 0 is the notice and entry
  // 1 the error box, in the order they were opened.
  QCOMPARE(japanese.boxes.size(), english.boxes.size());
  // Two null images compare equal, so without this check two failed grabs would pass as the same
  // look.
  QVERIFY(!english.window.isNull());
  QVERIFY2(japanese.window == english.window, "the window looks different in Japanese");
  for (qsizetype i = 0; i < english.boxes.size(); ++i) {
    const ModalBoxes::Box& en = english.boxes[i];
    const ModalBoxes::Box& ja = japanese.boxes[i];
    QCOMPARE(ja.kind, en.kind);
    QCOMPARE(ja.title, en.title);
    QCOMPARE(ja.text, en.text);
    QCOMPARE(ja.buttons, en.buttons);
    QCOMPARE(ja.buttons, QStringList{QStringLiteral("OK")});
    QCOMPARE(ja.frame.size(), en.frame.size());
  }
}

void TestUserLanguage::boxesKeepTheirOkWhateverQtsCatalogueSays() {
  // The application object must be the parent, because RemoveTranslations() looks for translators
  // among its children.
  auto* qt = new QTranslator(QCoreApplication::instance());  // removed by cleanup()
  QVERIFY(qt->load(QStringLiteral(DENTAKU_QT_BUTTONS_TRANSLATED)));
  QCoreApplication::installTranslator(qt);
  // Shows that this catalogue really does translate "OK". If it did not, the buttons would read OK
  // in any case and the test would prove nothing.
  QVERIFY(QCoreApplication::translate("QPlatformTheme", "OK") != QLatin1String("OK"));
  StartForm();
  ShowMessage(calc::Cp932FromUtf8("だめー"));
  Application->ShowException(calc::EOverflow());
  const QList<ModalBoxes::Box> shown = boxes->Take();
  QCOMPARE(shown.size(), 2);
  for (const ModalBoxes::Box& box : shown) QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
}

void TestUserLanguage::displayMenuSpeaksTheLanguage_data() {
  // An empty language stands for English, as UseLanguage() takes it.
  QTest::addColumn<QString>("language");
  QTest::addColumn<QStringList>("captions");  // in the menu's order
  QTest::newRow("English") << QString()
                           << QStringList{"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete",
                                          "Select All"};
  QTest::newRow("Japanese") << QStringLiteral("ja")
                            << QStringList{"元に戻す(&U)", "やり直す(&R)", "切り取り(&T)",
                                           "コピー(&C)", "貼り付け(&P)", "削除", "すべてを選択"};
}

void TestUserLanguage::displayMenuSpeaksTheLanguage() {
  QFETCH(QString, language);
  QFETCH(QStringList, captions);
  UseLanguage(language);
  StartForm();
  TEdit* edit = form->Edit1;
  // Built by hand and sent straight to the display, since no real mouse click is there to ask for
  // the menu. The position is given twice, within the widget and on the screen.
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(edit, &event);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  QVERIFY(menu != nullptr);
  QStringList shown;
  for (const QAction* action : menu->actions())
    if (!action->isSeparator()) shown << action->text();
  // Closed before the comparison, because a failing QCOMPARE returns at once and would leave the
  // popup open.
  menu->close();
  QCOMPARE(shown, captions);
}

void TestUserLanguage::screenReadersFindRolesAndNames_data() {
  QTest::addColumn<QString>("language");
  QTest::addColumn<QStringList>("names");  // the display, then the keys in tab order
  // One entry for each row of TForm1::Layout(), 18 in all. The lists are compared whole, so a
  // missing control or a changed order fails as well as a wrong name.
  QTest::newRow("English") << QString()
                           << QStringList{"Display", "Plus", "Equals", "Times", "Minus",
                                          "Divided by", "All clear", "7", "8", "9", "4", "5",
                                          "6", "1", "2", "3", "0", "Decimal point"};
  QTest::newRow("Japanese") << QStringLiteral("ja")
                            << QStringList{"表示", "たす", "イコール", "かける", "ひく", "わる",
                                           "オールクリア", "7", "8", "9", "4", "5", "6", "1",
                                           "2", "3", "0", "小数点"};
}

void TestUserLanguage::screenReadersFindRolesAndNames() {
  QFETCH(QString, language);
  QFETCH(QStringList, names);
  UseLanguage(language);
  StartForm();
  QCOMPARE(Role(form.get()), QString::number(QAccessible::Window, 16));
  QCOMPARE(AccessibleText(form.get(), QAccessible::Name), QStringLiteral("Form1"));
  form->setWindowState(Qt::WindowMinimized);  // Qt would name it by its icon text then
  QCOMPARE(AccessibleText(form.get(), QAccessible::Name), QStringLiteral("Form1"));
  form->setWindowState(Qt::WindowNoState);

  QList<QWidget*> controls;
  for (const Form1Control& row : TForm1::Layout()) controls << form->Control(row);
  QStringList found;
  for (QWidget* control : controls) found << AccessibleText(control, QAccessible::Name);
  QCOMPARE(found, names);
  QCOMPARE(Role(form->Edit1), QString::number(QAccessible::EditableText, 16));
  QCOMPARE(Role(form->Button1), QString::number(QAccessible::Button, 16));
  // Operator keys say what they do; a digit's name says it all.
  QVERIFY(!AccessibleText(form->Button1, QAccessible::Description).isEmpty());
  // An empty string could also mean that the key has no accessible interface, but the comparison
  // of names above has already found one for it.
  QVERIFY(AccessibleText(form->Button7, QAccessible::Description).isEmpty());

  Click(form->Button13);
  // The display's value follows its text, while its name stays "Display" or "表示".
  QCOMPARE(AccessibleText(form->Edit1, QAccessible::Value), QStringLiteral("1"));

  // The window says what it is, in the same language.
  QCOMPARE(AccessibleText(form.get(), QAccessible::Description),
           language.isEmpty() ? QStringLiteral("Calculator") : QStringLiteral("電卓"));

  // The notice and the error box: alerts named by their caption, the text's
  // meaning in their description where the language is not Japanese. The
  // message is read once: from the description where the label that shows
  // it says that it describes the box (Qt 6.8 and later), else from the
  // label itself.
  QString notice_role, notice_name, notice_text;
  bool described = false;
  // The box can be questioned only while it is open, so the closer reads it before clicking OK. It
  // captures by reference and stays set for both boxes below; the variables always hold what the
  // latest box said.
  boxes->SetCloser([&](QWidget* box) {
    notice_role = Role(box);
    notice_name = AccessibleText(box, QAccessible::Name);
    notice_text = AccessibleText(box, QAccessible::Description);
    described = LabelDescribes(box);
    ModalBoxes::ClickOk(box);
  });
  ShowMessage(calc::Cp932FromUtf8("だめー"));
  QCOMPARE(boxes->Take().size(), 1);
  QCOMPARE(notice_role, QString::number(QAccessible::AlertMessage, 16));
  QCOMPARE(notice_name, Application->Title());
  // `described` is what this Qt really does, so the expected text fits either case. For the notice
  // in English it is message and gloss if the label describes the box, else the gloss alone; in
  // Japanese it is the message or nothing.
  QCOMPARE(notice_text,
           BoxDescription(QStringLiteral("だめー"),
                          language.isEmpty() ? QStringLiteral("No good! Cannot divide by zero.")
                                             : QString(),
                          described));
  // The closer set above runs again and replaces the notice's values, so from here the notice_
  // variables describe the error box.
  Application->ShowException(calc::EOverflow());
  const QList<ModalBoxes::Box> shown = boxes->Take();
  QCOMPARE(shown.size(), 1);
  QCOMPARE(shown[0].text, QStringLiteral("浮動小数点数のオーバーフロー."));
  QCOMPARE(notice_role, QString::number(QAccessible::AlertMessage, 16));
  QCOMPARE(notice_name, Application->Title());
  QCOMPARE(notice_text,
           BoxDescription(QStringLiteral("浮動小数点数のオーバーフロー."),
                          language.isEmpty() ? QStringLiteral("Floating-point overflow.")
                                             : QString(),
                          described));
}

// Every notice and error message has its gloss in English, and none in
// Japanese, where the catalogue gives each text as it is.
void TestUserLanguage::glossesSayWhatTheTextsMean_data() {
  QTest::addColumn<QString>("shown");
  QTest::addColumn<QString>("english");
  const auto row = [](const char* name, const char* shown, const char* english) {
    QTest::newRow(name) << QString::fromUtf8(shown) << QString::fromUtf8(english);
  };
  row("+", "だめー", "No good! Cannot divide by zero.");
  row("=", "出ないよ？", "No result comes out? Cannot divide by zero.");
  row("×", "むりー", "Impossible! Cannot divide by zero.");
  row("-", "あかん", "No way! Cannot divide by zero.");
  row("÷", "計算できね", "Cannot calculate that: division by zero.");
  row("overflow", "浮動小数点数のオーバーフロー.", "Floating-point overflow.");
  // The gloss must be found with or without the period that the error box adds.
  row("overflow, no period", "浮動小数点数のオーバーフロー", "Floating-point overflow.");
  row("zero divide", "0 による浮動小数点数除算.", "Floating-point division by zero.");
  row("invalid operation", "不正な浮動小数点数演算命令.", "Invalid floating-point operation.");
  row("focus refused", "無効/非表示ウィンドウにはフォーカスを設定できません.",
      "Cannot focus a disabled or invisible window.");
  row("not a number", "'abc' は浮動小数点数ではありません.",
      "'abc' is not a floating-point number.");
  // The quoted text is the user's and must come through unchanged. "%1" must not be filled in as a
  // placeholder, and the " は" inside the quotes must not be taken for the one after them.
  row("not a number, odd text", "'1e%1.$ は' は浮動小数点数ではありません.",
      "'1e%1.$ は' is not a floating-point number.");
  row("not a number, empty", "'' は浮動小数点数ではありません.",
      "'' is not a floating-point number.");
  // The opening words of the overflow message, but no whole message, so there is no gloss.
  row("another text", "浮動小数点数", "");
  // Begins with a known notice but goes on, so a match of the beginning is not enough.
  row("a notice with more", "だめーだめー", "");
  row("empty", "", "");
}

void TestUserLanguage::glossesSayWhatTheTextsMean() {
  QFETCH(QString, shown);
  QFETCH(QString, english);
  UseLanguage(QString());
  QCOMPARE(SpokenGloss(shown), english);
  // The language changes between two calls with the same text, so SpokenGloss() must follow the
  // catalogue installed at the moment and not keep an earlier answer. A null QString equals an
  // empty one here.
  UseLanguage(QStringLiteral("ja"));
  QCOMPARE(SpokenGloss(shown), QString());
}

// What a screen reader reads of a box is the label (unless it describes the
// box) and then the description: the message once, then the gloss if any.
void TestUserLanguage::boxDescriptionsReadTheMessageOnce_data() {
  QTest::addColumn<bool>("label_describes");
  QTest::addColumn<QString>("gloss");
  QTest::addColumn<QString>("description");
  const QString gloss = QStringLiteral("No good! Cannot divide by zero.");
  QTest::newRow("described, glossed")
      << true << gloss << QStringLiteral("だめー No good! Cannot divide by zero.");
  QTest::newRow("described, no gloss") << true << QString() << QStringLiteral("だめー");
  QTest::newRow("label read, glossed") << false << gloss << gloss;
  // The label is read and already says everything, so the description stays empty and the message
  // is not heard twice.
  QTest::newRow("label read, no gloss") << false << QString() << QString();
}

void TestUserLanguage::boxDescriptionsReadTheMessageOnce() {
  QFETCH(bool, label_describes);
  QFETCH(QString, gloss);
  QFETCH(QString, description);
  // Message and gloss are joined by one space only where both are wanted; with one of them left
  // out, no stray space may remain.
  QCOMPARE(BoxDescription(QStringLiteral("だめー"), gloss, label_describes), description);
}

DENTAKU_UI_TEST_MAIN(TestUserLanguage)

#include "tst_user_language.moc"
