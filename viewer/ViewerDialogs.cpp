/*
 * Puts the viewer's questions to the user in German, as modal Qt dialogs over FWindow, and blocks
 * until each is answered. The message boxes compare the clicked button with the ones they added,
 * and whatever is left over counts as cancel or no. The input dialogs write their in-out argument
 * only once accepted, so a cancelled question leaves the caller's value as it was.
 */
#include "ViewerDialogs.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

// States other than NotWritten and Written get the wording for a partly written file;
// TViewerWindow::RecoverCutOffSave deals with None, OtherFile and Incomplete before it asks.
QString RecoveryQuestion(const std::string& fileName, TPatchState state)
{
    const char* written = state == TPatchState::NotWritten ? "bevor etwas in die Datei geschrieben war"
                          : state == TPatchState::Written  ? "als die Datei schon ganz geschrieben war"
                                                            : "als die Datei erst zum Teil geschrieben war";
    // Both values go into one arg call, so a file name that itself contains "%2" is inserted as it
    // stands.
    return QString("Das Speichern von „%1“ wurde unterbrochen, %2. "
                   "Das Speichern zu Ende führen oder die alten Bytes zurückschreiben?")
        .arg(QFileInfo(QString::fromStdString(fileName)).fileName(), written);
}

TUnsavedAnswer TQtViewerDialogs::AskUnsaved(const std::string& docName)
{
    QMessageBox box(QMessageBox::Question, "Reeltrawl-Ansicht",
                    QString("„%1“ wurde geändert. Änderungen speichern?")
                        .arg(QFileInfo(QString::fromStdString(docName)).fileName()),
                    QMessageBox::NoButton, FWindow);
    QPushButton* save = box.addButton("&Speichern", QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton("&Verwerfen", QMessageBox::DestructiveRole);
    // As the only button with the reject role it also answers Escape and the closing of the box,
    // which therefore end in Cancel.
    box.addButton("Abbrechen", QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.exec();
    if (box.clickedButton() == save) return TUnsavedAnswer::Save;
    if (box.clickedButton() == discard) return TUnsavedAnswer::Discard;
    return TUnsavedAnswer::Cancel;
}

bool TQtViewerDialogs::SaveFileName(std::string& fileName)
{
    const QString chosen =
        QFileDialog::getSaveFileName(FWindow, "Speichern unter", QString::fromStdString(fileName), "Alle Dateien (*)");
    // An empty string is Qt's sign for a cancelled dialog; fileName then keeps its proposal.
    if (chosen.isEmpty()) return false;
    fileName = chosen.toStdString();
    return true;
}

// The dialog lives on the stack and owns its widgets as their parent, so each return frees them
// all.
bool TQtViewerDialogs::AskFind(TFindQuery& query)
{
    QDialog dialog(FWindow);
    dialog.setWindowTitle("Suchen");
    auto* text = new QLineEdit(query.Text, &dialog);
    auto* kind = new QComboBox(&dialog);
    kind->addItems({"Hex-Bytes (etwa 42 49 4B)", "Text im eingestellten Zeichensatz"});
    // Index 0 is hex and 1 is text, in the order of addItems; the result below is read back by the
    // same order.
    kind->setCurrentIndex(query.Hex ? 0 : 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText("Suchen");
    buttons->button(QDialogButtonBox::Cancel)->setText("Abbrechen");
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* form = new QFormLayout(&dialog);
    form->addRow("Suchen &nach:", text);
    form->addRow("&Art:", kind);
    form->addRow(buttons);
    // With the last query selected, typing replaces it at once.
    text->selectAll();
    if (dialog.exec() != QDialog::Accepted) return false;
    query = {text->text(), kind->currentIndex() == 0};
    return true;
}

// Hands back the text as typed, unparsed; the caller has to turn it into an offset and report what
// is no number.
bool TQtViewerDialogs::AskOffset(QString& text)
{
    QInputDialog dialog(FWindow);
    dialog.setWindowTitle("Gehe zu");
    dialog.setLabelText("Offset (hexadezimal mit 0x oder dezimal):");
    dialog.setTextValue(text);
    dialog.setOkButtonText("Gehe zu");
    dialog.setCancelButtonText("Abbrechen");
    if (dialog.exec() != QDialog::Accepted) return false;
    text = dialog.textValue();
    return true;
}

TRecoveryAnswer TQtViewerDialogs::AskRecovery(const std::string& fileName, TPatchState state)
{
    QMessageBox box(QMessageBox::Warning, "Reeltrawl-Ansicht", RecoveryQuestion(fileName, state),
                    QMessageBox::NoButton, FWindow);
    QPushButton* finish = box.addButton("Zu &Ende speichern", QMessageBox::AcceptRole);
    QPushButton* undo = box.addButton("&Alte Bytes zurück", QMessageBox::DestructiveRole);
    box.addButton("Abbrechen", QMessageBox::RejectRole);
    box.setDefaultButton(finish);
    box.exec();
    if (box.clickedButton() == finish) return TRecoveryAnswer::Finish;
    if (box.clickedButton() == undo) return TRecoveryAnswer::Undo;
    return TRecoveryAnswer::Cancel;
}

bool TQtViewerDialogs::AskOverwriteChanged(const std::string& fileName)
{
    QMessageBox box(QMessageBox::Warning, "Reeltrawl-Ansicht",
                    QString("„%1“ wurde seit dem Öffnen von einem anderen Programm geändert. Trotzdem speichern?")
                        .arg(QFileInfo(QString::fromStdString(fileName)).fileName()),
                    QMessageBox::NoButton, FWindow);
    QPushButton* save = box.addButton("Trotzdem &speichern", QMessageBox::AcceptRole);
    // Cancel is the default here, unlike in the other boxes, so a hasty Enter does not overwrite
    // the other program's changes.
    box.setDefaultButton(box.addButton("Abbrechen", QMessageBox::RejectRole));
    box.exec();
    return box.clickedButton() == save;
}
