#pragma once

class QAccessibleInterface;
class QLineEdit;

// The display as a screen reader reads it: an editable text whose whole text
// is one run of (no) attributes. Qt's own interface for a line edit reports
// every run as empty, and Orca, which builds what it reads from the runs,
// then reads "15" as "1".
QAccessibleInterface* NewAccessibleDisplay(QLineEdit* display);
