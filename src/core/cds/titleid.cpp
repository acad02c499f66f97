#include "core/cds/titleid.h"

#include "core/text/numbers.h"

namespace lorvo {

namespace {

// Whether the text is the program's own spelling of an ID with a code: the
// kind letter, then "0" or digits without a leading zero, a "-" allowed first.
// Two such texts that differ never name the same code (or have none at all).
bool isOwnSpelling(QByteArrayView id)
{
    if (id.size() < 2)
        return false;
    QByteArrayView digits = id.sliced(1);
    const bool negative = digits.startsWith('-');
    if (negative)
        digits = digits.sliced(1);
    if (digits.isEmpty() || (digits.at(0) == '0' && (negative || digits.size() > 1)))
        return false;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

TitleId withCode(IdKind kind, qint32 code)
{
    return TitleId::read(char(kind) + QByteArray::number(code));
}

} // namespace

IdKind idKind(QByteArrayView id)
{
    if (id.isEmpty())
        return IdKind::Other;
    switch (id.at(0)) {
    case 'R':
        return IdKind::Root;
    case 'D':
        return IdKind::Directory;
    case 'S':
        return IdKind::Software;
    case 'M':
        return IdKind::Melody;
    default:
        return IdKind::Other;
    }
}

TitleId TitleId::root()
{
    return read("R");
}

TitleId TitleId::directory(qint32 number)
{
    return withCode(IdKind::Directory, number);
}

TitleId TitleId::software(qint32 code)
{
    return withCode(IdKind::Software, code);
}

TitleId TitleId::melody(qint32 code)
{
    return withCode(IdKind::Melody, code);
}

TitleId TitleId::read(QByteArrayView text)
{
    TitleId id;
    id.m_kind = idKind(text);
    if (id.m_kind != IdKind::Other && id.m_kind != IdKind::Root) {
        if (const std::optional<qint32> code = parseWhole32(text.sliced(1))) {
            id.m_hasCode = true;
            id.m_code = *code;
            return id;
        }
    }
    id.m_text = text.toByteArray();
    return id;
}

std::optional<qint32> TitleId::code() const
{
    if (!m_hasCode)
        return std::nullopt;
    return m_code;
}

QByteArray TitleId::text() const
{
    return m_hasCode ? char(m_kind) + QByteArray::number(m_code) : m_text;
}

bool operator==(const TitleId& a, const TitleId& b)
{
    if (a.m_hasCode != b.m_hasCode)
        return false;
    if (a.m_hasCode)
        return a.m_kind == b.m_kind && a.m_code == b.m_code;
    return a.m_text == b.m_text;
}

size_t TitleId::hash(size_t seed) const
{
    if (m_hasCode)
        return qHashMulti(seed, char(m_kind), m_code);
    return qHash(m_text, seed);
}

bool sameId(QByteArrayView a, QByteArrayView b)
{
    // Most comparisons are of one spelling; equal texts need no reading.
    if (a.compare(b) == 0)
        return true;
    if (idKind(a) != idKind(b))
        return false;
    // Two different texts both in the program's own spelling never name one code.
    if (isOwnSpelling(a) && isOwnSpelling(b))
        return false;
    return TitleId::read(a) == TitleId::read(b);
}

std::optional<qint32> softwareCodeOf(QByteArrayView id)
{
    if (idKind(id) != IdKind::Software)
        return std::nullopt;
    return TitleId::read(id).code();
}

} // namespace lorvo
