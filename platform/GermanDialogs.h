#pragma once
// The programs speak German: Qt's own dialogs and buttons too.
class QApplication;

// German as the default locale, with Qt's German translation where installed.
void UseGermanDialogs(QApplication& app);
