#pragma once
// Fixed-column text helpers of the saved-CD file. Texts are 8-bit bytes; a
// "character" is one byte.
#include <QByteArray>
#include <QByteArrayView>
#include <QDate>

namespace lorvo {

// The text followed by blanks up to width; a longer text is cut to its first
// width characters.
QByteArray PadRight(QByteArrayView text, int width);

// Fill characters in front of the text up to width; a text of width or more
// characters is cut to its first width characters.
QByteArray PadLeft(QByteArrayView text, int width, char fill = ' ');

// 1-based position of the first byte that is not a digit 0..9; 0 when there is
// none (also for an empty text).
int FirstNonDigit(QByteArrayView text);

// "DD/MM/YYYY": day and month with two digits, the year as it comes.
QByteArray DateText(QDate date);

// Blanks and control characters (bytes 0..32) removed at both ends / at the end.
QByteArray trimBlanks(QByteArrayView text);
QByteArray trimBlanksRight(QByteArrayView text);

} // namespace lorvo
