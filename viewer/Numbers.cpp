#include "Numbers.h"

QString HexOffset(int64_t value)
{
    return "0x" + QString::number(value, 16).toUpper();
}

QString ByteCount(int64_t count)
{
    return QString("%1 %2").arg(count).arg(count == 1 ? "Byte" : "Bytes");
}
