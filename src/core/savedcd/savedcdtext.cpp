/*
 * Pads, cuts and trims byte strings for the fixed columns of a saved CD, and builds the date text
 * on the same padding. Functions that return text return their own copy, so the result outlives
 * the view passed in.
 */
#include "core/savedcd/savedcdtext.h"

namespace lorvo {

namespace {
bool isBlank(char c)
{
    // Without the cast, a byte such as 0xE9 is negative where char is signed; it would count as
    // blank and be trimmed off an accented title.
    return static_cast<unsigned char>(c) <= 32;
}
} // namespace

QByteArray PadRight(QByteArrayView text, int width)
{
    if (width <= 0)
        return {};
    if (text.size() >= width)
        return text.first(width).toByteArray();
    QByteArray out = text.toByteArray();
    out.append(width - text.size(), ' ');
    return out;
}

QByteArray PadLeft(QByteArrayView text, int width, char fill)
{
    if (width <= 0)
        return {};
    if (text.size() >= width)
        return text.first(width).toByteArray();
    QByteArray out(width - text.size(), fill);
    out.append(text);
    return out;
}

int FirstNonDigit(QByteArrayView text)
{
    // "12,5" gives 3, "700" gives 0.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return int(i + 1);
    }
    return 0;
}

QByteArray DateText(QDate date)
{
    return PadLeft(QByteArray::number(date.day()), 2, '0') + '/' + PadLeft(QByteArray::number(date.month()), 2, '0') +
           '/' + QByteArray::number(date.year());
}

QByteArray trimBlanks(QByteArrayView text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin).toByteArray();
}

QByteArray trimBlanksRight(QByteArrayView text)
{
    qsizetype end = text.size();
    while (end > 0 && isBlank(text[end - 1]))
        --end;
    return text.first(end).toByteArray();
}

} // namespace lorvo
