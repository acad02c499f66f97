#pragma once
// Windows-1252 <-> Unicode. The five unassigned bytes map to the C1 code
// points U+0081, U+008D, U+008F, U+0090, U+009D so every byte survives a round
// trip. A character outside the code page is encoded as '?'.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>

namespace lorvo {
QString fromAnsi(QByteArrayView bytes);
QByteArray toAnsi(QStringView text);
// Whether the code page has the character (a surrogate, half of a character
// beyond the BMP, never is).
bool isInCodePage(QChar c);
// The upper-case form of c within the code page: c's capital when the code
// page has it, otherwise c as it is ("é" -> "É", "ÿ" -> "Ÿ";
// "ß" and "µ" stay, their capitals being outside it).
QChar upperInCodePage(QChar c);
// Unicode of the bytes 0x80..0xFF, as fromAnsi reads them.
const std::array<char16_t, 128>& windows1252HighHalf();
} // namespace lorvo
