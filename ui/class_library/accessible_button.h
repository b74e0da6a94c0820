#pragma once

// Tells Qt's accessibility to present the calculator's keys (TButton) as
// Qt's buttons with no key binding but a key's own shortcut. Qt gives the
// focused key, drawn as the default button, the binding "Enter" on each of
// its actions that has none (its AT-SPI bridge falls back to the default
// button's accelerator text); Orca 48 reads that as a mnemonic and says its
// last letter, "r". Enter presses whichever key has the focus: it is no
// key's own. Off with DENTAKU_WITHOUT_QT_WORKAROUNDS (platform/qt_faults.h).
void InstallAccessibleKeys();
