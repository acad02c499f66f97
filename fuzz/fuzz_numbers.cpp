// Number texts: reading decimal and whole numbers from arbitrary text, and the
// general decimal notation of any 64-bit value.
//
// Properties: nothing crashes; the readers answer as a plain 128-bit reference
// reader does; a value of at most 15 significant digits written in general
// decimal notation (also as a size text) reads back to itself; every written
// text is well formed; the byte comparison is a consistent order.
#include "core/text/numbers.h"
#include "fuzz/fuzzsupport.h"

#include <QtEndian>
#include <algorithm>
#include <limits>
#include <optional>

using namespace lorvo;
using lorvo::fuzz::bytesOf;

namespace {

using Wide = __int128;

QByteArrayView trimmed(QByteArrayView t)
{
    while (!t.isEmpty() && (t.front() == ' ' || t.front() == '\t'))
        t = t.sliced(1);
    while (!t.isEmpty() && (t.back() == ' ' || t.back() == '\t'))
        t.chop(1);
    return t;
}

bool allDigits(QByteArrayView t)
{
    return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Digits as a number, saturated far above any 64-bit value.
Wide digitsValue(QByteArrayView t)
{
    constexpr Wide cap = Wide(1) << 100;
    Wide v = 0;
    for (char c : t)
        v = std::min(cap, v * 10 + (c - '0'));
    return v;
}

// Sign and the text after it.
std::pair<bool, QByteArrayView> signOf(QByteArrayView t)
{
    if (!t.isEmpty() && (t.front() == '-' || t.front() == '+'))
        return {t.front() == '-', t.sliced(1)};
    return {false, t};
}

std::optional<qint64> referenceDecimal(QByteArrayView text, char sep)
{
    auto [negative, t] = signOf(trimmed(text));
    const qsizetype at = t.indexOf(sep);
    const QByteArrayView whole = at < 0 ? t : t.first(at);
    const QByteArrayView fraction = at < 0 ? QByteArrayView() : t.sliced(at + 1);
    if (!allDigits(whole) || !allDigits(fraction) || whole.size() + fraction.size() == 0)
        return std::nullopt;
    Wide units = digitsValue(whole);
    for (int i = 0; i < 4; ++i)
        units = units * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    const int roundDigit = fraction.size() > 4 ? fraction[4] - '0' : 0;
    const bool rest = fraction.size() > 5 && fraction.sliced(5).count('0') != fraction.size() - 5;
    if (roundDigit > 5 || (roundDigit == 5 && (rest || units % 2 != 0)))
        ++units;
    if (negative)
        units = -units;
    if (units < std::numeric_limits<qint64>::min() || units > std::numeric_limits<qint64>::max())
        return std::nullopt;
    return qint64(units);
}

std::optional<qint32> referenceWhole32(QByteArrayView text)
{
    auto [negative, t] = signOf(trimmed(text));
    if (t.isEmpty() || !allDigits(t))
        return std::nullopt;
    Wide v = digitsValue(t);
    if (negative)
        v = -v;
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(v);
}

int significantDigits(QByteArrayView text)
{
    QByteArray digits;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            digits += c;
    }
    while (digits.startsWith('0'))
        digits.remove(0, 1);
    while (digits.endsWith('0'))
        digits.chop(1);
    return int(digits.size());
}

// -?digits(sep digits)?, no leading zeros, no trailing zeros in the fraction,
// no "-0", at most 15 significant digits.
bool wellFormed(QByteArrayView text, char sep, bool forceFraction)
{
    if (text.startsWith('+'))
        return false;
    auto [negative, t] = signOf(text);
    const qsizetype at = t.indexOf(sep);
    const QByteArrayView whole = at < 0 ? t : t.first(at);
    const QByteArrayView fraction = at < 0 ? QByteArrayView() : t.sliced(at + 1);
    if (whole.isEmpty() || !allDigits(whole) || !allDigits(fraction))
        return false;
    if (whole.size() > 1 && whole.front() == '0')
        return false;
    if (at >= 0 && (fraction.isEmpty() || (fraction.back() == '0' && fraction != "0")))
        return false;
    if (fraction == "0" && !forceFraction)
        return false;
    if (forceFraction && at < 0)
        return false;
    if (negative && whole == "0" && (fraction.isEmpty() || fraction == "0"))
        return false;
    return significantDigits(text) <= 15;
}

Wide magnitude(Wide v)
{
    return v < 0 ? -v : v;
}

void checkWritten(qint64 units, char sep)
{
    const QByteArray decimal = decimalText(units, sep);
    const QByteArray size = sizeText(units, sep);
    FUZZ_CHECK(wellFormed(decimal, sep, false));
    FUZZ_CHECK(wellFormed(size, sep, true));
    FUZZ_CHECK(size == decimal || size == decimal + sep + '0');
    const std::optional<qint64> back = parseDecimal(decimal, sep);
    FUZZ_CHECK(parseDecimal(size, sep) == back);
    if (magnitude(units) < Wide(1'000'000'000'000'000)) {
        FUZZ_CHECK(back == units);
    } else if (back) {
        // Rounded to 15 significant digits: off by at most half a unit of the 15th.
        Wide unit = 1;
        for (Wide m = magnitude(units); m >= Wide(1'000'000'000'000'000); m /= 10)
            unit *= 10;
        FUZZ_CHECK(2 * magnitude(Wide(*back) - units) <= unit);
    }

    const QByteArray whole = wholeText(units);
    FUZZ_CHECK(wellFormed(whole, '.', false) && !whole.contains('.'));
    if (magnitude(units) < Wide(1'000'000'000'000'000))
        FUZZ_CHECK(whole.toLongLong() == units);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView text = bytesOf(data, size);
    for (char sep : {'.', ','}) {
        const std::optional<qint64> value = parseDecimal(text, sep);
        FUZZ_CHECK(value == referenceDecimal(text, sep));
        if (value)
            checkWritten(*value, sep);
    }
    FUZZ_CHECK(parseWhole32(text) == referenceWhole32(text));

    // The first eight bytes as a value of its own, so every 64-bit value is written.
    if (size >= 8) {
        const qint64 units = qFromLittleEndian<qint64>(data);
        checkWritten(units, '.');
        checkWritten(units, ',');
    }

    const QByteArrayView a = text.first(size / 2), b = text.sliced(size / 2);
    const int ab = compareBytes(a, b);
    const bool less = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                   [](char x, char y) { return uchar(x) < uchar(y); });
    FUZZ_CHECK(ab == (less ? -1 : a == b ? 0 : 1));
    FUZZ_CHECK(compareBytes(b, a) == -ab);
    return 0;
}
