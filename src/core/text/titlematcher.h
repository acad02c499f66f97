#pragma once
// The test behind every title search: does a title hold a pattern anywhere
// (or begin with it), with a..z and A..Z alike or byte for byte. It is made
// once per search and run on every record of a file, so it looks at a title
// sixteen bytes at a time: the title's memory may be read 64 bytes from its
// start when it is at most 64 bytes long, and 7 bytes past its end otherwise
// (inside a record, for instance).
#include <QByteArrayView>
#include <QtEndian>
#include <QtGlobal>
#include <bit>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define LORVO_MATCH_SSE2 1
#endif

namespace lorvo {

// Folded: a..z match A..Z (the pattern is given folded, see foldByte).
// Exact: bytes match only themselves.
enum class LetterCase { Folded, Exact };

namespace titlematch {

inline constexpr quint64 kOnes = 0x0101010101010101ull;
inline constexpr quint64 kHighBits = 0x80 * kOnes;

inline uchar foldByte(uchar c)
{
    return (c >= 'a' && c <= 'z') ? uchar(c - ('a' - 'A')) : c;
}

// Eight bytes at once: a..z become A..Z, every other byte stays.
inline quint64 foldWord(quint64 x)
{
    const quint64 low7 = x & (0x7F * kOnes); // no carry between bytes below
    const quint64 lower = (low7 + (0x80 - 'a') * kOnes) & ~(low7 + (0x80 - 'z' - 1) * kOnes) & ~x & kHighBits;
    return x ^ (lower >> 2); // 0x80 >> 2 is the case bit
}

// The high bit of every byte of x that is zero, and no other bit.
inline quint64 zeroBytes(quint64 x)
{
    return ~(((x & (0x7F * kOnes)) + 0x7F * kOnes) | x | (0x7F * kOnes));
}

template <LetterCase Case> inline uchar caseOf(uchar c)
{
    if constexpr (Case == LetterCase::Folded)
        return foldByte(c);
    else
        return c;
}

template <LetterCase Case> inline bool equalFrom(const uchar* title, const uchar* pattern, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i) {
        if (caseOf<Case>(title[i]) != pattern[i])
            return false;
    }
    return true;
}

} // namespace titlematch

template <LetterCase Case> class TitleMatcher {
public:
    // `pattern` (folded for LetterCase::Folded) must outlive the matcher.
    TitleMatcher(QByteArrayView pattern, bool fromStart)
        : m_q(reinterpret_cast<const uchar*>(pattern.data())), m_m(pattern.size()), m_fromStart(fromStart),
          m_first(m_m > 0 ? m_q[0] * titlematch::kOnes : 0)
    {
#ifdef LORVO_MATCH_SSE2
        if (m_m > 0) {
            m_a = _mm_set1_epi8(char(m_q[0]));
            m_b = _mm_set1_epi8(char(m_m > 1 ? m_q[1] : m_q[0]));
        }
#endif
    }

    inline bool operator()(const char* title, qsizetype length) const
    {
        using namespace titlematch;
        if (m_m == 0)
            return true;
        if (m_m > length)
            return false;
        const auto* t = reinterpret_cast<const uchar*>(title);
        // The first occurrence starts the title exactly when the title starts with the pattern.
        if (m_fromStart)
            return equalFrom<Case>(t, m_q, m_m);
        const qsizetype lastStart = length - m_m;
#ifdef LORVO_MATCH_SSE2
        // Up to 64 bytes in blocks of sixteen: the positions where the
        // pattern's first two bytes stand, all at once; the rest is compared
        // only there.
        if (length <= 64) {
            quint64 firsts = 0, seconds = 0;
            // Two blocks hold most titles; a fixed count spares a branch per block.
            const qsizetype blocks = length <= 32 ? 2 : 4;
            for (qsizetype block = 0; block < blocks; ++block) {
                __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + block * 16));
                if constexpr (Case == LetterCase::Folded) {
                    // Unsigned "x - 'a' < 26" through a signed comparison of the biased bytes.
                    const __m128i lower = _mm_cmplt_epi8(_mm_sub_epi8(x, m_bias), m_limit);
                    x = _mm_sub_epi8(x, _mm_and_si128(lower, m_caseBit));
                }
                firsts |= quint64(quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(x, m_a)))) << (block * 16);
                seconds |= quint64(quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(x, m_b)))) << (block * 16);
            }
            quint64 hits = m_m > 1 ? firsts & (seconds >> 1) : firsts;
            hits &= lastStart >= 63 ? ~quint64(0) : (quint64(1) << (lastStart + 1)) - 1;
            for (; hits; hits &= hits - 1) {
                const qsizetype pos = std::countr_zero(hits);
                if (m_m <= 2 || equalFrom<Case>(t + pos + 2, m_q + 2, m_m - 2))
                    return true;
            }
            return false;
        }
#endif
        // Word by word: (fold) eight bytes, find the pattern's first byte
        // among them, and compare the rest only there.
        for (qsizetype base = 0; base <= lastStart; base += 8) {
            quint64 word = qFromLittleEndian<quint64>(t + base);
            if constexpr (Case == LetterCase::Folded)
                word = foldWord(word);
            quint64 hits = zeroBytes(word ^ m_first);
            while (hits) {
                const qsizetype pos = base + (std::countr_zero(hits) >> 3);
                if (pos > lastStart)
                    break;
                if (equalFrom<Case>(t + pos + 1, m_q + 1, m_m - 1))
                    return true;
                hits &= hits - 1;
            }
        }
        return false;
    }

private:
    const uchar* m_q;
    qsizetype m_m;
    bool m_fromStart;
    quint64 m_first;
#ifdef LORVO_MATCH_SSE2
    __m128i m_a = _mm_setzero_si128();
    __m128i m_b = _mm_setzero_si128();
    const __m128i m_bias = _mm_set1_epi8(char('a' + 128));
    const __m128i m_limit = _mm_set1_epi8(char(-128 + 26));
    const __m128i m_caseBit = _mm_set1_epi8(0x20);
#endif
};

} // namespace lorvo
