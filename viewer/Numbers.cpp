/*
 * Turns the std::string texts of FactText.h into QString, adding no formatting.
 */
#include "Numbers.h"

#include "FactText.h"

QString HexOffset(int64_t value)
{
    return QString::fromStdString(OffsetText(value));
}

QString ByteCount(int64_t count)
{
    return QString::fromStdString(ByteCountText(count));
}
