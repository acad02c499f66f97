/*
 * Converts between Windows-1252 bytes and UTF-16 text. Only 0x80..0x9F need the table; the other
 * bytes equal their code points. Decoding loses nothing, while encoding turns a character without
 * a byte into '?'. The code page tests at the end use the same encoder, so they agree with what
 * toAnsi writes.
 */
#include "core/text/codec.h"

#include <array>

namespace lorvo {

namespace {

// Bytes 0x80..0x9F of Windows-1252. The five bytes the code page leaves
// unassigned keep their C1 code point so that they round-trip.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr std::array<char16_t, 128> makeHighHalf()
{
    std::array<char16_t, 128> half{};
    for (std::size_t i = 0; i < half.size(); ++i)
        half[i] = i < kHigh.size() ? kHigh[i] : char16_t(0x80 + i);
    return half;
}

constexpr std::array<char16_t, 128> kHighHalf = makeHighHalf();

char encodeUnit(char16_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return char(u);
    // The index in the table gives the byte: 0x20AC stands at 0 and becomes 0x80. U+0080 itself is
    // not in the table and becomes '?'.
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == u)
            return char(0x80 + i);
    }
    return '?';
}

} // namespace

QString fromAnsi(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes[i]);
        dst[i] = (b >= 0x80 && b < 0xA0) ? QChar(kHigh[b - 0x80]) : QChar(b);
    }
    return out;
}

QByteArray toAnsi(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // One character outside the code page, one '?'.
            out += '?';
            ++i;
            continue;
        }
        out += encodeUnit(c.unicode());
    }
    return out;
}

const std::array<char16_t, 128>& windows1252HighHalf()
{
    return kHighHalf;
}

bool isInCodePage(QChar c)
{
    // A real question mark is tested first, because '?' from encodeUnit otherwise means that no
    // byte was found.
    return c == u'?' || (!c.isSurrogate() && encodeUnit(c.unicode()) != '?');
}

QChar upperInCodePage(QChar c)
{
    const QChar upper = c.toUpper();
    if (upper == c)
        return c;
    // 0xFF becomes U+0178, which has the byte 0x9F; the micro sign 0xB5 stays, as its capital
    // U+039C has none.
    return isInCodePage(upper) ? upper : c;
}

} // namespace lorvo
