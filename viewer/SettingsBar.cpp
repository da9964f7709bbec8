/*
 * Builds the toolbar's controls from the editor's present settings and writes each change back to
 * the editor. The constructor gives every control its label, its starting value and a setter;
 * AddChoice, AddNumber and AddCheck make the widget and route its change signal through Apply. The
 * starting value is set before the signal is connected, so building the bar neither calls a setter
 * nor emits Changed. The bar itself stores no setting.
 */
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
    // The list index is cast straight to TTranslationType, so CharacterSetNames must keep the
    // order of that enumeration.
    AddChoice("Zeichensatz", "translation", CharacterSetNames(), FEditor.Translation(),
              "Wie die Zeichenspalte die Bytes als Zeichen liest; Suchen und Einfügen von Text folgen ihm",
              [this](int i) { FEditor.SetTranslation((TTranslationType)i); });
    // These texts must stand in the order of TOffsetDisplayStyle, since the index is cast to it.
    AddChoice("Offset", "offsetDisplay", {"Hexadezimal", "Dezimal", "Oktal", "Keiner"}, FEditor.OffsetDisplay(),
              "Wie der Offset am Anfang jeder Zeile geschrieben wird",
              [this](int i) { FEditor.SetOffsetDisplay((TOffsetDisplayStyle)i); });
    AddNumber("Bytes/Zeile", "bytesPerLine", FEditor.BytesPerLine(), "Wie viele Bytes eine Zeile zeigt",
              [this](int v) { FEditor.SetBytesPerLine(v); });
    AddNumber("Bytes/Spalte", "bytesPerColumn", FEditor.BytesPerColumn(),
              "Wie viele Bytes die Hex-Spalte ohne Lücke zusammenfasst",
              [this](int v) { FEditor.SetBytesPerColumn(v); });
    AddCheck("Nibbles tauschen", "swapNibbles", FEditor.SwapNibbles(),
             "Die beiden Hex-Ziffern jedes Bytes vertauscht zeigen (niedrige zuerst)",
             [this](bool v) { FEditor.SetSwapNibbles(v); });
    AddCheck("Maskieren", "maskWhiteSpaces", FEditor.MaskWhiteSpaces(),
             "Steuerzeichen in der Zeichenspalte durch einen Punkt ersetzen",
             [this](bool v) { FEditor.SetMaskWhiteSpaces(v); });
    AddCheck("Einfügen erlaubt", "allowInsertMode", FEditor.AllowInsertMode(),
             "Erlaubt den Einfügemodus: dann schaltet Einfg zwischen Einfügen und Überschreiben um, und "
             "Ausschneiden, Löschen und Einfügen ändern die Größe",
             [this](bool v) { FEditor.SetAllowInsertMode(v); });
}

void TSettingsBar::Apply(const std::function<void()>& change)
{
    // The setter runs before Changed is emitted, so that a listener that asks the editor sees the
    // new value.
    Guarded(change);
    FEditor.setFocus();
    emit Changed();
}

void TSettingsBar::AddLabel(const QString& text)
{
    // The separator goes ahead of the label, so that it parts this setting from the one before.
    addSeparator();
    addWidget(new QLabel(text + " ", this));
}

// Choices and check boxes are worked with the mouse and never take the
// keyboard; a number field takes it only while a value is typed.
void TSettingsBar::AddChoice(const QString& label, const char* name, const QStringList& items, int current,
                             const QString& tip, std::function<void(int)> set)
{
    AddLabel(label);
    auto* box = new QComboBox(this);
    box->setObjectName(name);
    box->setToolTip(tip);
    box->setFocusPolicy(Qt::NoFocus);
    box->addItems(items);
    box->setCurrentIndex(current);
    // set is captured by copy because the control outlives this call; the inner lambda may take i
    // and set by reference, since Apply runs it before returning.
    connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, set](int i) { Apply([&] { set(i); }); });
    addWidget(box);
}

void TSettingsBar::AddNumber(const QString& label, const char* name, int current, const QString& tip,
                             std::function<void(int)> set)
{
    AddLabel(label);
    auto* box = new QSpinBox(this);
    box->setObjectName(name);
    box->setToolTip(tip);
    box->setFocusPolicy(Qt::ClickFocus);
    // The range comes before the value: a new spin box accepts 0 to 99 and would cut a current
    // value of 128 down to 99.
    box->setRange(1, 256);
    box->setValue(current);
    // A typed value counts once it is confirmed, not digit by digit.
    box->setKeyboardTracking(false);
    connect(box, qOverload<int>(&QSpinBox::valueChanged), this, [this, set](int v) { Apply([&] { set(v); }); });
    addWidget(box);
}

void TSettingsBar::AddCheck(const QString& text, const char* name, bool current, const QString& tip,
                            std::function<void(bool)> set)
{
    addSeparator();
    auto* box = new QCheckBox(text, this);
    box->setObjectName(name);
    box->setToolTip(tip);
    box->setFocusPolicy(Qt::NoFocus);
    box->setChecked(current);
    connect(box, &QCheckBox::toggled, this, [this, set](bool v) { Apply([&] { set(v); }); });
    addWidget(box);
}
