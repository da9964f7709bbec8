/*
 * Puts message boxes, file dialogs and event handling behind an application object, with Qt doing
 * the work. Messages go through the installed TInteraction, so another one can stand in for the Qt
 * dialogs; a Qt one is made on first use if none is set. Chosen file names cross between
 * std::string and QString in Qt's file name encoding, message text as UTF-8.
 */
#include "Application.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

int TQtInteraction::MessageBox(const std::string& text, const std::string& caption, int flags)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QString::fromStdString(caption));
    box.setText(QString::fromStdString(text));
    if (flags & MB_ICONSTOP) box.setIcon(QMessageBox::Critical);
    else if (flags & MB_ICONQUESTION) box.setIcon(QMessageBox::Question);
    // The low four bits pick the buttons, apart from the icon bits. Any result but Yes counts as
    // IDNO.
    if ((flags & 0xF) == MB_YESNO) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? IDYES : IDNO;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return IDOK;
}

namespace {
// "Name (*.*)|*.*" becomes Qt's "Name (*)".
QString QtFilter(const std::string& filter)
{
    // Without a '|', find gives npos and the whole string is the name.
    QString name = QString::fromStdString(filter.substr(0, filter.find('|')));
    return name.replace("*.*", "*");
}

// File names as the file system has them, whatever their bytes.
QString Proposed(const std::string& fileName) { return QFile::decodeName(QByteArray::fromStdString(fileName)); }

bool Chosen(const QString& chosen, std::string& fileName)
{
    // A cancelled dialog returns an empty name; fileName then keeps its value.
    if (chosen.isEmpty()) return false;
    fileName = QFile::encodeName(chosen).toStdString();
    return true;
}
} // namespace

bool TQtInteraction::OpenFile(const std::string& filter, std::string& fileName)
{
    return Chosen(QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), Proposed(fileName),
                                               QtFilter(filter)),
                  fileName);
}

bool TQtInteraction::SaveFile(const std::string& filter, std::string& fileName)
{
    return Chosen(QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(), Proposed(fileName),
                                               QtFilter(filter)),
                  fileName);
}

void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, int flags)
{
    return Interaction().MessageBox(text, caption, flags);
}

std::string TApplication::ExceptionText(const std::exception& e)
{
    std::string text = e.what();
    // Compared unsigned, so a last byte of 0x80 or more, as in UTF-8 text, also gets a period;
    // "Disk full" becomes "Disk full."
    if (!text.empty() && (unsigned char)text.back() > '.') text += '.';
    return text;
}

void TApplication::ShowException(const std::exception& e)
{
    MessageBox(ExceptionText(e), Title, MB_OK | MB_ICONSTOP);
}

std::string TApplication::ExeName() const
{
    return QCoreApplication::applicationFilePath().toStdString();
}

TInteraction& TApplication::Interaction()
{
    if (!FInteraction) FInteraction = std::make_unique<TQtInteraction>();
    return *FInteraction;
}

std::unique_ptr<TInteraction> TApplication::SetInteraction(std::unique_ptr<TInteraction> interaction)
{
    // The caller receives the previous object, or null if there was none; passing null makes the
    // next Interaction() call create a Qt one.
    std::swap(FInteraction, interaction);
    return interaction;
}

TApplication& Application()
{
    static TApplication app;
    return app;
}
