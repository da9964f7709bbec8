#include "TypedInput.h"

#include "CodePage.h"
#include "Exceptions.h"

#include <QRegularExpression>

namespace {
std::string Quoted(const QString& text)
{
    return "„" + text.toStdString() + "“";
}

QString Hex(int64_t value)
{
    return "0x" + QString::number(value, 16).toUpper();
}
} // namespace

int ParseOffset(const QString& text, int size)
{
    const QString t = text.trimmed();
    const bool hex = t.startsWith("0x", Qt::CaseInsensitive);
    const QString digits = hex ? t.mid(2) : t;
    static const QRegularExpression hexDigits("^[0-9A-Fa-f]+$"), decimalDigits("^[0-9]+$");
    if (!(hex ? hexDigits : decimalDigits).match(digits).hasMatch())
        throw Exception(Quoted(t) + " ist kein Offset: hexadezimal mit 0x (etwa 0x1F40) oder dezimal (etwa 8000)");
    bool fits = false;
    const qulonglong value = digits.toULongLong(&fits, hex ? 16 : 10);
    if (!fits || value >= (qulonglong)size) {
        const QString range = size > 0 ? QString("0 bis %1 (%2)").arg(Hex(size - 1)).arg(size - 1)
                                       : QString("das Dokument ist leer");
        throw Exception("Offset " + t.toStdString() + " liegt außerhalb des Dokuments: " + range.toStdString());
    }
    return (int)value;
}

std::vector<uint8_t> ParseHexBytes(const QString& text)
{
    QString digits = text;
    digits.remove(QRegularExpression("\\s"));
    static const QRegularExpression hexDigits("^([0-9A-Fa-f]{2})+$");
    if (!hexDigits.match(digits).hasMatch())
        throw Exception(Quoted(text.trimmed()) + " sind keine Hex-Bytes: je Byte zwei Hex-Ziffern, etwa 42 49 4B");
    std::vector<uint8_t> bytes;
    for (int i = 0; i < digits.size(); i += 2) bytes.push_back((uint8_t)digits.mid(i, 2).toUInt(nullptr, 16));
    return bytes;
}

std::vector<uint8_t> AnsiBytes(const QString& text)
{
    std::vector<uint8_t> bytes;
    for (QChar ch : text) {
        const uint8_t b = UnicodeToAnsi(ch);
        if (b == 0 && !ch.isNull())
            throw Exception("Das Zeichen " + Quoted(ch) + " lässt sich in keinem der Zeichensätze suchen");
        bytes.push_back(b);
    }
    return bytes;
}
