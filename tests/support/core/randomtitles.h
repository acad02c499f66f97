#pragma once
// Random titles over a small alphabet: letters in both cases, a blank, bytes
// above 127 and the neighbours of the letters' ranges, so a search against a
// plain one meets hits, near misses and case often. Same seed, same titles.
#include <QByteArray>
#include <QtGlobal>

namespace lorvo::test {

class RandomTitles {
public:
    explicit RandomTitles(quint32 seed) : m_seed(seed) {}

    // A number in [0, n).
    int below(int n) { return int(next() % quint32(n)); }

    QByteArray word(int length)
    {
        static const char alphabet[] = {'a', 'A', 'b', 'B', ' ', '\xE1', '\xC1', '`', '{', '@', '['};
        QByteArray w;
        for (int k = 0; k < length; ++k)
            w += alphabet[next() % sizeof alphabet];
        return w;
    }

    // A pattern of 1..maxLength bytes; every other one is a part of `title`,
    // so that hits are common.
    QByteArray pattern(const QByteArray& title, int maxLength)
    {
        QByteArray p = word(1 + below(maxLength));
        if ((m_count++ % 2) && title.size() >= p.size())
            p = title.mid(below(int(title.size() - p.size() + 1)), p.size());
        return p;
    }

private:
    quint32 next() { return m_seed = m_seed * 1103515245u + 12345u, (m_seed >> 16) & 0x7FFF; }
    quint32 m_seed;
    quint32 m_count = 0;
};

} // namespace lorvo::test
