/*
 * Converts between 64-bit fixed-point or whole numbers and their decimal text, and compares byte
 * strings. The three formatting functions split a value into sign and unsigned magnitude and share
 * one digit-based routine, so they round alike. The two parsers trim blanks, take one optional
 * sign, and return nothing on malformed or out-of-range text. Arithmetic stays in integers, and
 * range checks come before the step that could overflow. No state is kept between calls.
 */
#include "core/text/numbers.h"

#include <cstring>
#include <limits>

namespace lorvo {

namespace {

constexpr int kSignificantDigits = 15;
constexpr int kDecimals = 4;

// hasFraction lets sizeText see whether a separator was already written without searching the text
// for it.
struct Notation {
    QByteArray text;
    bool hasFraction = false;
};

// Writes magnitude / 10^decimals in general decimal notation. Works on the
// exact decimal digits, so no binary floating point rounding creeps in; digits
// beyond the 15th significant one are rounded half away from zero.
Notation generalNotation(bool negative, quint64 magnitude, int decimals, char sep)
{
    char digits[32];
    int n = 0;
    do {
        digits[n++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    // digits[] is least significant first; make it most significant first.
    for (int i = 0; i < n / 2; ++i)
        std::swap(digits[i], digits[n - 1 - i]);

    // The point is tracked apart from the digits: 5 units with 4 decimals give n = 1 and pointPos
    // = -3, so three zeros are put before the digit and the text is "0.0005".
    int pointPos = n - decimals; // digits before the separator (may be <= 0)
    if (n > kSignificantDigits) {
        // The first dropped digit alone decides, because a magnitude rounds half up whatever
        // follows it.
        const bool roundUp = digits[kSignificantDigits] >= '5';
        for (int i = kSignificantDigits; i < n; ++i)
            digits[i] = '0';
        if (roundUp) {
            int i = kSignificantDigits - 1;
            while (i >= 0 && digits[i] == '9')
                digits[i--] = '0';
            if (i >= 0) {
                ++digits[i];
            } else {
                // All 15 kept digits were nines, so the carry needs a new leading digit.
                // 9999999999999996 with 4 decimals becomes 1 and sixteen zeros; pointPos goes from
                // 12 to 13 and the text is "1000000000000".
                std::memmove(digits + 1, digits, size_t(n));
                digits[0] = '1';
                ++n;
                ++pointPos;
            }
        }
    }

    QByteArray integer;
    QByteArray fraction;
    if (pointPos <= 0) {
        integer = "0";
        fraction = QByteArray(-pointPos, '0') + QByteArray(digits, n);
    } else {
        integer = QByteArray(digits, pointPos);
        fraction = QByteArray(digits + pointPos, n - pointPos);
    }
    // Also removes the zeros that rounding left in the fraction; zeros in the integer part are
    // place holders and stay.
    while (!fraction.isEmpty() && fraction.back() == '0')
        fraction.chop(1);
    const bool isZero = integer == "0" && fraction.isEmpty();

    Notation result;
    if (negative && !isZero)
        result.text += '-';
    result.text += integer;
    if (!fraction.isEmpty()) {
        result.text += sep;
        result.text += fraction;
        result.hasFraction = true;
    }
    return result;
}

quint64 magnitudeOf(qint64 v)
{
    // Subtracting as unsigned also works for the smallest qint64, whose magnitude 2^63 has no
    // positive qint64 form.
    return v < 0 ? quint64(0) - quint64(v) : quint64(v);
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView trimmedBlanks(QByteArrayView text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    return text.sliced(b, e - b);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

QByteArray decimalText(qint64 units, char sep)
{
    return generalNotation(units < 0, magnitudeOf(units), kDecimals, sep).text;
}

QByteArray wholeText(qint64 value)
{
    // With no decimals the fraction is always empty, so the separator passed here is never
    // written.
    return generalNotation(value < 0, magnitudeOf(value), 0, '.').text;
}

QByteArray sizeText(qint64 size, char sep)
{
    Notation n = generalNotation(size < 0, magnitudeOf(size), kDecimals, sep);
    if (!n.hasFraction) {
        n.text += sep;
        n.text += '0';
    }
    return n.text;
}

std::optional<qint64> parseDecimal(QByteArrayView text, char sep)
{
    QByteArrayView t = trimmedBlanks(text);
    bool negative = false;
    if (!t.isEmpty() && (t[0] == '-' || t[0] == '+')) {
        negative = t[0] == '-';
        t = t.sliced(1);
    }
    qsizetype i = 0;
    const qsizetype n = t.size();
    // Counts digits on both sides of the separator: ".5" and "5." are accepted, a lone separator
    // or sign is not.
    int digitCount = 0;
    // Overflow is checked against the largest magnitude that the sign allows.
    const quint64 limit =
        negative ? quint64(std::numeric_limits<qint64>::max()) + 1 : quint64(std::numeric_limits<qint64>::max());
    quint64 whole = 0;
    for (; i < n && isDigit(t[i]); ++i, ++digitCount) {
        const quint64 d = quint64(t[i] - '0');
        // Tests whole * 10 + d > limit in a rearranged form that cannot overflow.
        if (whole > (limit - d) / 10)
            return std::nullopt; // the whole part alone is too big even before scaling
        whole = whole * 10 + d;
    }
    quint64 fraction = 0; // first four decimals
    int decimals = 0;
    int roundDigit = 0; // fifth decimal
    bool restNonZero = false;
    if (i < n && t[i] == sep) {
        ++i;
        for (; i < n && isDigit(t[i]); ++i, ++digitCount) {
            const int d = t[i] - '0';
            if (decimals < kDecimals) {
                fraction = fraction * 10 + quint64(d);
                ++decimals;
            } else if (decimals == kDecimals) {
                roundDigit = d;
                ++decimals;
            } else if (d != 0) {
                restNonZero = true;
            }
        }
    }
    if (i != n || digitCount == 0)
        return std::nullopt;
    // Scales a short fraction to four places: "1.5" has fraction 5, which becomes 5000. The count
    // reaches 5 once a rounding digit is read, hence the min.
    for (int k = std::min(decimals, kDecimals); k < kDecimals; ++k)
        fraction *= 10;

    if (whole > (limit - fraction) / quint64(kUnitsPerMb))
        return std::nullopt;
    quint64 units = whole * quint64(kUnitsPerMb) + fraction;
    // A tie goes to the even unit: "0.00005" gives 0 and "0.00015" gives 2, while "0.000051" is
    // past the tie and gives 1.
    const bool up = roundDigit > 5 || (roundDigit == 5 && (restNonZero || (units & 1) != 0));
    if (up) {
        if (units == limit)
            return std::nullopt;
        ++units;
    }
    if (negative)
        return qint64(quint64(0) - units);
    return qint64(units);
}

std::optional<qint32> parseWhole32(QByteArrayView text)
{
    QByteArrayView t = trimmedBlanks(text);
    bool negative = false;
    if (!t.isEmpty() && (t[0] == '-' || t[0] == '+')) {
        negative = t[0] == '-';
        t = t.sliced(1);
    }
    if (t.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (char c : t) {
        if (!isDigit(c))
            return std::nullopt;
        value = value * 10 + (c - '0');
        // Stopping at 2^31 keeps long input from overflowing value, yet lets "-2147483648"
        // through; the positive 2147483648 is rejected after the sign is applied.
        if (value > qint64(std::numeric_limits<qint32>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<qint32>::max() || value < std::numeric_limits<qint32>::min())
        return std::nullopt;
    return qint32(value);
}

int compareBytes(QByteArrayView a, QByteArrayView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    // An empty view may have a null data pointer, which memcmp must not be given even for zero
    // bytes.
    const int c = common == 0 ? 0 : std::memcmp(a.data(), b.data(), size_t(common));
    if (c != 0)
        return c < 0 ? -1 : 1;
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

} // namespace lorvo
