#pragma once
// The ID every row and node of a designed CD carries: a kind letter and, for
// all but the root, a whole number. "R" root, "D<n>" directory, "S<code>"
// software title, "M<code>" melody. IDs are made, read and compared here only.
//
// A saved file may spell a code differently from how the program writes it
// ("S01001", "S+1001", "S 1001" for "S1001"). The text stays as it was read, so
// a file saves back byte for byte; two IDs are the same when they are of the
// same kind with the same code, whatever their spelling. An ID whose rest is
// not a whole number (and the root) is the same only as its own exact text.
#include <QByteArray>
#include <QByteArrayView>
#include <QHashFunctions>
#include <optional>

namespace lorvo {

enum class IdKind : char { Other = 0, Root = 'R', Directory = 'D', Software = 'S', Melody = 'M' };

// The kind told by the first byte (upper case only); Other for anything else.
IdKind idKind(QByteArrayView id);

class TitleId {
public:
    TitleId() = default;
    static TitleId root();
    static TitleId directory(qint32 number);
    static TitleId software(qint32 code);
    static TitleId melody(qint32 code);
    // Always succeeds: the kind by the first byte, the code when the rest is a
    // whole number that fits in 32 bits (blanks around and a sign allowed).
    static TitleId read(QByteArrayView text);

    IdKind kind() const { return m_kind; }
    // The number after the kind letter; nothing for the root and for a rest
    // that is not a whole number.
    std::optional<qint32> code() const;
    bool isTitle() const { return m_kind == IdKind::Software || m_kind == IdKind::Melody; }
    bool isContainer() const { return m_kind == IdKind::Root || m_kind == IdKind::Directory; }
    // The program's own spelling ("S1001"); for an ID read without a code, its text.
    QByteArray text() const;

    friend bool operator==(const TitleId& a, const TitleId& b);
    size_t hash(size_t seed) const; // equal IDs hash alike

private:
    IdKind m_kind = IdKind::Other;
    bool m_hasCode = false;
    qint32 m_code = 0;
    QByteArray m_text; // only when there is no code: the exact text
};

inline size_t qHash(const TitleId& id, size_t seed = 0)
{
    return id.hash(seed);
}

// Whether two ID texts name the same node or title (see above).
bool sameId(QByteArrayView a, QByteArrayView b);

// The software code of an ID "S<code>"; nothing for the root, a directory, a
// melody, or an ID whose code is not a number.
std::optional<qint32> softwareCodeOf(QByteArrayView id);

} // namespace lorvo
