#include "ViewerWindow.h"

#include "Application.h"
#include "Exceptions.h"
#include "HexEditor.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>

namespace {
QString Hex(int value)
{
    return "0x" + QString::number(value, 16).toUpper();
}
} // namespace

TViewerWindow::TViewerWindow(QWidget* parent) : QMainWindow(parent), FEditor(new THexEditor(this))
{
    setWindowTitle("Reeltrawl-Ansicht");
    FEditor->Loaded();
    setCentralWidget(FEditor);

    QMenu* file = menuBar()->addMenu("&Datei");
    file->addAction("Ö&ffnen...", QKeySequence::Open, this, &TViewerWindow::OpenClick);
    file->addAction("&Beenden", QKeySequence::Quit, this, &QWidget::close);
    BuildToolBar();

    FStatus = new QLabel(this);
    statusBar()->addWidget(FStatus, 1);
    statusBar()->addPermanentWidget(
        new QLabel("Änderungen nur in der Arbeitskopie, nie gespeichert", this));
    FEditor->OnStateChanged = [this](QObject*) { UpdateStatus(); };
    UpdateStatus();
    resize(1000, 640);
    FEditor->setFocus();
}

void TViewerWindow::BuildToolBar()
{
    QToolBar* bar = addToolBar("Ansicht");
    bar->setMovable(false);
    auto label = [&](const QString& text) { bar->addWidget(new QLabel(text + " ", bar)); };
    auto check = [&](const QString& text, const char* name, bool on, auto apply) {
        auto* box = new QCheckBox(text, bar);
        box->setObjectName(name);
        box->setChecked(on);
        connect(box, &QCheckBox::toggled, this, [this, apply](bool v) { Guarded([&] { apply(v); }); });
        bar->addWidget(box);
        bar->addSeparator();
        return box;
    };

    label("Zeichensatz");
    FTranslation = new QComboBox(bar);
    FTranslation->setObjectName("translation");
    FTranslation->addItems({"ANSI", "DOS (OEM)", "ASCII", "Macintosh", "EBCDIC"});
    FTranslation->setCurrentIndex(FEditor->Translation());
    connect(FTranslation, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int i) { Guarded([&] { FEditor->SetTranslation((TTranslationType)i); }); });
    bar->addWidget(FTranslation);
    bar->addSeparator();

    label("Offset");
    FOffsetDisplay = new QComboBox(bar);
    FOffsetDisplay->setObjectName("offsetDisplay");
    FOffsetDisplay->addItems({"Hexadezimal", "Dezimal", "Oktal", "Keiner"});
    FOffsetDisplay->setCurrentIndex(FEditor->OffsetDisplay());
    connect(FOffsetDisplay, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int i) { Guarded([&] { FEditor->SetOffsetDisplay((TOffsetDisplayStyle)i); }); });
    bar->addWidget(FOffsetDisplay);
    bar->addSeparator();

    label("Bytes/Zeile");
    FBytesPerLine = new QSpinBox(bar);
    FBytesPerLine->setObjectName("bytesPerLine");
    FBytesPerLine->setRange(1, 256);
    FBytesPerLine->setValue(FEditor->BytesPerLine());
    connect(FBytesPerLine, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int v) { Guarded([&] { FEditor->SetBytesPerLine(v); }); });
    bar->addWidget(FBytesPerLine);
    bar->addSeparator();

    label("Bytes/Spalte");
    FBytesPerColumn = new QSpinBox(bar);
    FBytesPerColumn->setObjectName("bytesPerColumn");
    FBytesPerColumn->setRange(1, 256);
    FBytesPerColumn->setValue(FEditor->BytesPerColumn());
    connect(FBytesPerColumn, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int v) { Guarded([&] { FEditor->SetBytesPerColumn(v); }); });
    bar->addWidget(FBytesPerColumn);
    bar->addSeparator();

    FSwapNibbles = check("Nibbles tauschen", "swapNibbles", FEditor->SwapNibbles(),
                         [this](bool v) { FEditor->SetSwapNibbles(v); });
    FMaskWhiteSpaces = check("Maskieren", "maskWhiteSpaces", FEditor->MaskWhiteSpaces(),
                             [this](bool v) { FEditor->SetMaskWhiteSpaces(v); });
    FAllowInsertMode = check("Einfügen erlaubt", "allowInsertMode", FEditor->AllowInsertMode(),
                             [this](bool v) { FEditor->SetAllowInsertMode(v); });
    // Settings are changed with the mouse; the keyboard stays with the editor.
    for (QWidget* w : bar->findChildren<QWidget*>()) w->setFocusPolicy(Qt::ClickFocus);
}

bool TViewerWindow::OpenFile(const std::string& fileName)
{
    // The control skips a file it cannot read without a word; say so here.
    if (!CheckFileAccess(fileName)) {
        Application().MessageBox("Datei kann nicht gelesen werden: " + fileName, Application().Title,
                                 MB_OK | MB_ICONSTOP);
        return false;
    }
    bool loaded = false;
    Guarded([&] {
        FEditor->LoadFromFile(fileName);
        loaded = true;
    });
    if (loaded) setWindowTitle(QFileInfo(QString::fromStdString(fileName)).fileName() + " – Reeltrawl-Ansicht");
    UpdateStatus();
    FEditor->setFocus();
    return loaded;
}

void TViewerWindow::OpenClick()
{
    std::string fileName;
    if (Application().Interaction().OpenFile("Alle Dateien (*.*)|*.*", fileName)) OpenFile(fileName);
}

QString TViewerWindow::StatusText() const
{
    THexEditor& e = *FEditor;
    QString text = QString("%1 Bytes   Position %2 (%3)").arg(e.DataSize()).arg(Hex(e.GetCursorPos())).arg(e.GetCursorPos());
    if (e.SelCount() > 0) {
        const int first = std::min(e.SelStartField(), e.SelEndField());
        const int last = std::max(e.SelStartField(), e.SelEndField());
        text += QString("   Auswahl %1–%2 (%3 Bytes)").arg(Hex(first), Hex(last)).arg(e.SelCount());
    } else {
        text += "   Keine Auswahl";
    }
    text += e.IsInsertMode() ? "   Einfügen" : "   Überschreiben";
    if (e.Modified()) text += "   Geändert";
    return text;
}

void TViewerWindow::UpdateStatus()
{
    FStatus->setText(StatusText());
}
