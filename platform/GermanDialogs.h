#pragma once
// The programs speak German: Qt's own dialogs and buttons too.
class QApplication;

// German numbers and dates in Qt's own dialogs (a file dialog's sizes and
// times follow the system's locale, which Qt reads from the environment once):
// call before the QApplication is made.
void UseGermanSystemLocale();
// German as the default locale, with Qt's German translation where installed.
void UseGermanDialogs(QApplication& app);
