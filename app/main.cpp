// Program start: the application, its German dialogs, the main window and
// the message loop. No command-line arguments are read.
#include "MainForm1.h"
#include "Startup.h"

#include <QApplication>
#include <QIcon>

int main(int, char** argv)
{
    int qtArgc = 1; // the program reads no arguments, nor does Qt on its behalf
    QApplication app(qtArgc, argv);
    StartApplication(app);
    QApplication::setWindowIcon(QIcon(":/reeltrawl.png"));
    TMainForm MainForm;
    MainForm.show();
    return app.exec();
}
