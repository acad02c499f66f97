#pragma once
// Text forms of numbers. Sizes and free space are signed counts of
// ten-thousandths of a megabyte; the decimal separator is always passed in.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <exception>
#include <optional>

namespace lorvo {

inline constexpr qint64 kUnitsPerMb = 10000;

// General decimal notation of a fixed-point value (units / 10000): at most 15
// significant digits, no exponent, no thousands separator, no trailing zeros,
// no separator for a whole number, leading "-" when negative.
// 3742500 -> "374.25", -257500 -> "-25.75", 7000000 -> "700".
QByteArray decimalText(qint64 units, char sep);

// General decimal notation of a whole number.
QByteArray wholeText(qint64 value);

// The size text shown in lists: decimalText with sep + "0" appended to a whole
// number. 7000000 -> "700.0", 123456 -> "12.3456", 5000 -> "0.5", 0 -> "0.0".
QByteArray sizeText(qint64 size, char sep);

// Reads a decimal text written with `sep` (optional blanks around, optional
// sign, digits, optional separator and fraction) as fixed-point units, rounding
// digits beyond the fourth decimal to nearest, ties to even. Nothing when the
// text is not such a number or does not fit.
std::optional<qint64> parseDecimal(QByteArrayView text, char sep);

// Reads a whole decimal number that fits in 32 bits (optional blanks around,
// optional sign). Nothing otherwise.
std::optional<qint32> parseWhole32(QByteArrayView text);

// A text that should have been a number; message() names it, for an error box.
class ConversionError : public std::exception {
public:
    explicit ConversionError(QString message) : m_message(std::move(message)) {}
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return "lorvo::ConversionError"; }

private:
    QString m_message;
};

// Three-way byte order comparison (unsigned bytes; a prefix sorts first).
// Returns -1, 0 or +1.
int compareBytes(QByteArrayView a, QByteArrayView b);

} // namespace lorvo
