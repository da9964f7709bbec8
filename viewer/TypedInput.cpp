/*
 * Turns typed text into numbers, offsets and bytes, or throws with a message that says what was
 * expected. ParseOffset builds on ParseNumber and adds the document's bounds. ParseHexBytes and
 * TextBytes give the bytes of a search term and refuse an empty one.
 */
#include "TypedInput.h"

#include "CodePage.h"
#include "Exceptions.h"
#include "FactText.h"
#include "Numbers.h"

#include <QRegularExpression>

namespace {
std::string Quoted(const QString& text)
{
    return "„" + text.toStdString() + "“";
}

const char* const NothingTyped = "Nichts eingegeben: der Suchbegriff ist leer";
} // namespace

qulonglong ParseNumber(const QString& text, const char* noun)
{
    const QString t = text.trimmed();
    const bool hex = t.startsWith("0x", Qt::CaseInsensitive);
    const QString digits = hex ? t.mid(2) : t;
    static const QRegularExpression hexDigits("^[0-9A-Fa-f]+$"), decimalDigits("^[0-9]+$");
    // toULongLong would also take a sign; checking the digits first leaves overflow as its only
    // way to fail.
    if (!(hex ? hexDigits : decimalDigits).match(digits).hasMatch())
        throw Exception(Quoted(t) + " ist " + noun + ": hexadezimal mit 0x (etwa 0x1F40) oder dezimal (etwa 8000)");
    bool fits = false;
    const qulonglong value = digits.toULongLong(&fits, hex ? 16 : 10);
    // A number too big for 64 bits becomes the largest value, so that ParseOffset reports it as
    // outside the document and not as mistyped.
    return fits ? value : ~0ull;
}

int64_t ParseOffset(const QString& text, int64_t size)
{
    const qulonglong value = ParseNumber(text, "kein Offset");
    // With size 0 even offset 0 is refused; with size 100 the last one accepted is 99.
    if (value >= (qulonglong)size) {
        const QString range = size > 0 ? QString("0 bis %1 (%2)").arg(HexOffset(size - 1), QString::fromStdString(GroupedNumber(size - 1)))
                                       : QString("das Dokument ist leer");
        throw Exception("Offset " + text.trimmed().toStdString() + " liegt außerhalb des Dokuments: " +
                        range.toStdString());
    }
    return (int64_t)value;
}

std::vector<uint8_t> ParseHexBytes(const QString& text)
{
    if (text.trimmed().isEmpty()) throw Exception(NothingTyped);
    static const QRegularExpression pairs("^([0-9A-Fa-f]{2})+$");
    std::vector<uint8_t> bytes;
    for (const QString& group : text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts)) {
        if (!pairs.match(group).hasMatch()) {
            const std::string why = group.contains(QRegularExpression("[^0-9A-Fa-f]"))
                                        ? Quoted(group) + " enthält anderes als Hex-Ziffern"
                                        : Quoted(group) + " ist kein ganzes Byte";
            throw Exception(Quoted(text.trimmed()) + " sind keine Hex-Bytes: " + why +
                            "; je Byte zwei Hex-Ziffern, etwa 42 49 4B");
        }
        // The pattern has made sure the length is even: "42494B" gives 42, 49 and 4B.
        for (int i = 0; i < group.size(); i += 2) bytes.push_back((uint8_t)group.mid(i, 2).toUInt(nullptr, 16));
    }
    return bytes;
}

std::vector<uint8_t> TextBytes(const QString& text, TTranslationType set)
{
    if (text.isEmpty()) throw Exception(NothingTyped);
    const TCharCodec& codec = CodecFor(set);
    std::vector<uint8_t> bytes;
    for (QChar ch : text) {
        const uint8_t ansi = UnicodeToAnsi(ch);
        // Control characters are refused on both sides: as typed, and as the byte the set would
        // store.
        if (ansi < 0x20 || codec.ToDocument(ansi) < 0x20)
            throw Exception("Das Zeichen " + Quoted(ch) + " gibt es im Zeichensatz " +
                            CharacterSetNames()[set].toStdString() + " nicht");
        bytes.push_back(ansi);
    }
    return bytes;
}

QStringList CharacterSetNames()
{
    return {"ANSI", "DOS (OEM)", "ASCII", "Macintosh", "EBCDIC"};
}
