/*
 * Moves bytes between the editor and the clipboard as text. Copying reads the selection into a
 * vector first and then formats it; pasting parses the whole clipboard text into bytes before the
 * document is touched, so a text that fails to parse changes nothing. The pane with the cursor
 * decides between hex digits and characters in both directions. Insert mode decides whether the
 * size may change.
 */
#include "ClipboardCommands.h"

#include "CodePage.h"
#include "EditorSelection.h"
#include "Exceptions.h"
#include "HexEditor.h"
#include "Numbers.h"
#include "Placeholder.h"
#include "TypedInput.h"

#include <algorithm>

#include <QClipboard>
#include <QGuiApplication>

namespace {
// A selection beyond this would make a clipboard text of hundreds of megabytes.
constexpr int MaxCopy = 16 << 20;

// How the user gets into insert mode; the toolbar's box must allow it first.
const std::string InsertModeHint = " („Einfügen erlaubt“ ankreuzen, dann mit Einfg umschalten)";

QString HexByte(uint8_t b)
{
    // Padded to two digits, so 10 gives "0A". Prefixes are added by Joined after the upper-casing,
    // which keeps the "0x" of a C array in lower case.
    return QString("%1").arg(b, 2, 16, QChar('0')).toUpper();
}

QString Joined(const std::vector<uint8_t>& bytes, const QString& before, const QString& between)
{
    QStringList parts;
    for (uint8_t b : bytes) parts << before + HexByte(b);
    return parts.join(between);
}

int SelectionFirst(THexEditor& editor)
{
    // The two fields can stand in either order, so the smaller one is the start.
    return std::min(editor.SelStartField(), editor.SelEndField());
}

std::vector<uint8_t> SelectedBytes(THexEditor& editor)
{
    const int first = SelectionFirst(editor);
    // The editor's placeholder at the end was never typed: it is not copied.
    const int count = std::min(editor.SelCount(), TypedSize(editor) - first);
    // Checked before the buffer is allocated and before the clipboard is touched.
    if (count > MaxCopy)
        throw Exception("Die Auswahl von " + ByteCount(count).toStdString() +
                        " ist zu groß für die Zwischenablage: höchstens 16 MiB");
    // The count is zero or less when the selection covers nothing but the placeholder; the result
    // is then empty, which CopySelection takes as nothing to copy.
    std::vector<uint8_t> bytes((size_t)std::max(count, 0));
    if (count > 0) editor.ReadBuffer(bytes.data(), first, count);
    return bytes;
}

// The bytes as the character pane shows them.
QString PaneText(THexEditor& editor, const std::vector<uint8_t>& bytes)
{
    QString text;
    for (uint8_t b : bytes) text += AnsiToUnicode(editor.CharForDisplay(b));
    return text;
}

// The clipboard's text as the bytes the pane with the cursor stores.
std::vector<uint8_t> PastedBytes(THexEditor& editor, const QString& text)
{
    if (text.isEmpty()) throw Exception("Die Zwischenablage enthält keinen Text zum Einfügen");
    if (!editor.InCharPane()) return ParseHexBytes(text);
    std::vector<uint8_t> bytes = TextBytes(text, editor.Translation());
    // The reverse of the way PaneText goes: the characters become bytes of the shown set first,
    // then each is mapped to what the document stores.
    for (uint8_t& b : bytes) b = editor.CharToDocument(b);
    return bytes;
}
} // namespace

QString HexDigits(const std::vector<uint8_t>& bytes)
{
    return Joined(bytes, "", " ");
}

QString HexString(const std::vector<uint8_t>& bytes)
{
    return Joined(bytes, "", "");
}

QString CArray(const std::vector<uint8_t>& bytes)
{
    QString text = QString("const unsigned char data[%1] = {\n").arg(bytes.size());
    for (size_t i = 0; i < bytes.size(); i += 16) {
        const std::vector<uint8_t> line(bytes.begin() + i, bytes.begin() + std::min(bytes.size(), i + 16));
        // The last line gets no comma: 18 bytes give a line of sixteen ending in a comma and a
        // line of two without one.
        text += "    " + Joined(line, "0x", ", ") + (i + 16 < bytes.size() ? ",\n" : "\n");
    }
    return text + "};\n";
}

void CopySelection(THexEditor& editor, TCopyFormat format)
{
    const std::vector<uint8_t> bytes = SelectedBytes(editor);
    // The clipboard keeps its earlier content.
    if (bytes.empty()) return;
    QString text;
    switch (format) {
    case TCopyFormat::CArray: text = CArray(bytes); break;
    case TCopyFormat::HexString: text = HexString(bytes); break;
    default: text = editor.InCharPane() ? PaneText(editor, bytes) : HexDigits(bytes); break;
    }
    QGuiApplication::clipboard()->setText(text);
}

void CutSelection(THexEditor& editor)
{
    if (editor.SelCount() == 0) return;
    // Refused before copying, so that a failed cut leaves the clipboard as it was.
    if (!editor.IsInsertMode())
        throw Exception("Ausschneiden ändert die Größe und geht nur im Einfügemodus" + InsertModeHint);
    // Copying comes first: if it throws, for example on too large a selection, nothing has been
    // deleted.
    CopySelection(editor, TCopyFormat::Pane);
    editor.DeleteSelection();
}

void PasteClipboard(THexEditor& editor)
{
    const std::vector<uint8_t> bytes = PastedBytes(editor, QGuiApplication::clipboard()->text());
    const int count = (int)bytes.size();
    if (editor.IsInsertMode()) {
        if (editor.SelCount() > 0) editor.ReplaceSelection(bytes.data(), count);
        else editor.InsertBuffer(bytes.data(), count, editor.PositionAtCell(editor.Col(), editor.Row()));
        return;
    }
    const int size = editor.DataSize();
    if (size == 0) throw Exception("In ein leeres Dokument lässt sich nur im Einfügemodus einfügen" + InsertModeHint);
    const int first = editor.SelCount() > 0 ? SelectionFirst(editor) : editor.GetCursorPos();
    // The sum is taken in 64 bits so that it cannot overflow. With 100 bytes in the document,
    // pasting 3 at 98 would end at 101 and is refused; 2 still fit.
    if ((int64_t)first + count > size)
        throw Exception("Das Einfügen von " + ByteCount(count).toStdString() + " ab " + HexOffset(first).toStdString() +
                        " reicht über das Dokumentende (dort folgen noch " + ByteCount(size - first).toStdString() +
                        "): Überschreiben geht nur bis zum Ende, mehr fügt der Einfügemodus ein" + InsertModeHint);
    // Selecting exactly as many bytes as are pasted makes the replacement keep the size. A longer
    // selection of the user's is overwritten only for its first count bytes.
    SelectBytes(editor, first, count);
    editor.ReplaceSelection(bytes.data(), count);
}
