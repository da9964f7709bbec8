#include "SettingsBar.h"

#include "Application.h"
#include "HexEditor.h"
#include "TypedInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>

TSettingsBar::TSettingsBar(THexEditor& editor, QWidget* parent) : QToolBar("Ansicht", parent), FEditor(editor)
{
    setObjectName("settings");
    setMovable(false);
    AddChoice("Zeichensatz", "translation", CharacterSetNames(),
              FEditor.Translation(), [this](int i) { FEditor.SetTranslation((TTranslationType)i); });
    AddChoice("Offset", "offsetDisplay", {"Hexadezimal", "Dezimal", "Oktal", "Keiner"}, FEditor.OffsetDisplay(),
              [this](int i) { FEditor.SetOffsetDisplay((TOffsetDisplayStyle)i); });
    AddNumber("Bytes/Zeile", "bytesPerLine", FEditor.BytesPerLine(), [this](int v) { FEditor.SetBytesPerLine(v); });
    AddNumber("Bytes/Spalte", "bytesPerColumn", FEditor.BytesPerColumn(),
              [this](int v) { FEditor.SetBytesPerColumn(v); });
    AddCheck("Nibbles tauschen", "swapNibbles", FEditor.SwapNibbles(), [this](bool v) { FEditor.SetSwapNibbles(v); });
    AddCheck("Maskieren", "maskWhiteSpaces", FEditor.MaskWhiteSpaces(),
             [this](bool v) { FEditor.SetMaskWhiteSpaces(v); });
    AddCheck("Einfügen erlaubt", "allowInsertMode", FEditor.AllowInsertMode(),
             [this](bool v) { FEditor.SetAllowInsertMode(v); });
}

void TSettingsBar::Apply(const std::function<void()>& change)
{
    Guarded(change);
    FEditor.setFocus();
    emit Changed();
}

void TSettingsBar::AddLabel(const QString& text)
{
    addSeparator();
    addWidget(new QLabel(text + " ", this));
}

// Choices and check boxes are worked with the mouse and never take the
// keyboard; a number field takes it only while a value is typed.
void TSettingsBar::AddChoice(const QString& label, const char* name, const QStringList& items, int current,
                             std::function<void(int)> set)
{
    AddLabel(label);
    auto* box = new QComboBox(this);
    box->setObjectName(name);
    box->setFocusPolicy(Qt::NoFocus);
    box->addItems(items);
    box->setCurrentIndex(current);
    connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, set](int i) { Apply([&] { set(i); }); });
    addWidget(box);
}

void TSettingsBar::AddNumber(const QString& label, const char* name, int current, std::function<void(int)> set)
{
    AddLabel(label);
    auto* box = new QSpinBox(this);
    box->setObjectName(name);
    box->setFocusPolicy(Qt::ClickFocus);
    box->setRange(1, 256);
    box->setValue(current);
    // A typed value counts once it is confirmed, not digit by digit.
    box->setKeyboardTracking(false);
    connect(box, qOverload<int>(&QSpinBox::valueChanged), this, [this, set](int v) { Apply([&] { set(v); }); });
    addWidget(box);
}

void TSettingsBar::AddCheck(const QString& text, const char* name, bool current, std::function<void(bool)> set)
{
    addSeparator();
    auto* box = new QCheckBox(text, this);
    box->setObjectName(name);
    box->setFocusPolicy(Qt::NoFocus);
    box->setChecked(current);
    connect(box, &QCheckBox::toggled, this, [this, set](bool v) { Apply([&] { set(v); }); });
    addWidget(box);
}
