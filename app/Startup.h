#pragma once
// What the program sets up before its window: the title, the version and the
// German texts of Qt's own dialogs (file dialog, Ja/Nein, Abbrechen).
class QApplication;

void StartApplication(QApplication& app);
