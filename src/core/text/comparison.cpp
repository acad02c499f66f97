#include "core/text/comparison.h"

#include "core/text/codec.h"
#include "platform/largememory.h"
#include "core/text/numbers.h"

#include <QCollator>
#include <QLocale>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstring>

namespace lorvo {

int collateTitles(QByteArrayView a, QByteArrayView b)
{
    // Building a collator is costly and sorting calls this for every pair; one
    // per thread keeps it cheap and safe.
    thread_local const QCollator collator(QLocale::system());
    const int c = collator.compare(fromAnsi(a), fromAnsi(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

namespace {

// Where each item of `order` (every number 0..n-1 once) stands in it.
LargeArray<quint32> positionsOf(std::span<const int> order)
{
    LargeArray<quint32> positionOf(order.size());
    for (size_t p = 0; p < order.size(); ++p)
        positionOf[size_t(order[p])] = quint32(p);
    return positionOf;
}

// Keys are made item by item, in item order, so the items' data is read
// front to back however the list is ordered now; each key goes to the item's
// current position.
template <typename Make> void makeKeys(std::span<const int> order, Make make)
{
    const LargeArray<quint32> positionOf = positionsOf(order);
    for (size_t item = 0; item < order.size(); ++item)
        make(int(item), positionOf[item]);
}

// Rewrites `order` as order[posOf(i)] for i = 0..n-1.
template <typename PosOf> void reorder(std::span<int> order, PosOf posOf)
{
    const size_t n = order.size();
    LargeArray<int> before(n);
    if (n > 0)
        std::memcpy(before.data(), order.data(), n * sizeof(int));
    for (size_t i = 0; i < n; ++i)
        order[i] = before[posOf(i)];
}

// ---- numbers: least-significant-byte-first radix passes on 8-byte keys

struct NumberKey {
    quint64 key;
    quint32 pos; // position in the order the sort started from
    quint32 unused;
};

// Stable by key: each pass is a stable counting sort on one byte, and a byte
// that all keys share is skipped.
void sortNumberKeys(NumberKey* keys, NumberKey* scratch, size_t n)
{
    if (n < 2)
        return;
    std::array<std::array<quint32, 256>, 8> counts{};
    for (size_t i = 0; i < n; ++i) {
        const quint64 k = keys[i].key;
        for (int b = 0; b < 8; ++b)
            ++counts[size_t(b)][(k >> (8 * b)) & 0xFF];
    }
    NumberKey* from = keys;
    NumberKey* to = scratch;
    for (int b = 0; b < 8; ++b) {
        auto& count = counts[size_t(b)];
        if (count[(keys[0].key >> (8 * b)) & 0xFF] == n)
            continue; // the pass would change nothing
        std::array<quint32, 256> start;
        quint32 sum = 0;
        for (size_t v = 0; v < 256; ++v) {
            start[v] = sum;
            sum += count[v];
        }
        for (size_t i = 0; i < n; ++i)
            to[start[(from[i].key >> (8 * b)) & 0xFF]++] = from[i];
        std::swap(from, to);
    }
    if (from != keys)
        std::memcpy(keys, from, n * sizeof(NumberKey));
}

// ---- texts: most-significant-byte-first radix on 24-byte keys

// A text's first 23 bytes, zero after the text's end, and then a byte that
// counts its length up to 24: byte order on the 24 key bytes is byte order on
// the texts, except that two texts whose keys are equal with a count of 24
// both go on past byte 22 and still need comparing. The count tells a text
// that ends from one that goes on with zero bytes. Key byte k is byte k % 8,
// from the top, of word k / 8.
constexpr int kKeyBytes = 24;
constexpr int kKeyedTextBytes = kKeyBytes - 1;
constexpr quint64 kGoesOn = kKeyBytes;

struct TextKey {
    quint64 word[3];
    quint32 pos; // position in the order the sort started from
    quint32 unused;
};

inline uint keyByte(const TextKey& k, int b)
{
    return uint(k.word[b >> 3] >> (56 - 8 * (b & 7))) & 0xFF;
}

inline bool textKeyBefore(const TextKey& a, const TextKey& b)
{
    for (int w = 0; w < 3; ++w) {
        if (a.word[w] != b.word[w])
            return a.word[w] < b.word[w];
    }
    return a.pos < b.pos;
}

inline bool sameTextKey(const TextKey& a, const TextKey& b)
{
    return a.word[0] == b.word[0] && a.word[1] == b.word[1] && a.word[2] == b.word[2];
}

TextKey textKey(QByteArrayView text, quint32 pos)
{
    uchar bytes[kKeyBytes] = {};
    if (!text.isEmpty())
        std::memcpy(bytes, text.data(), size_t(std::min<qsizetype>(text.size(), kKeyedTextBytes)));
    bytes[kKeyedTextBytes] = uchar(std::min<qsizetype>(text.size(), kGoesOn));
    return TextKey{
        {qFromBigEndian<quint64>(bytes), qFromBigEndian<quint64>(bytes + 8), qFromBigEndian<quint64>(bytes + 16)},
        pos,
        0};
}

// Sorts from[0, n) by (key bytes `byte`.., position): equal keys keep their
// position order, which is the stable order. Each level is one stable
// counting pass from one buffer into the other; the sorted run ends in `from`,
// or in `to` when `intoTo` is set. Recursion goes one level per key byte, so
// never deeper than 24 whatever the data.
void sortTextKeys(TextKey* from, TextKey* to, size_t n, int byte, bool intoTo)
{
    constexpr size_t kSmall = 64;
    for (;;) {
        if (n < kSmall || byte == kKeyBytes) {
            if (n < kSmall) {
                for (size_t i = 1; i < n; ++i) {
                    const TextKey k = from[i];
                    size_t j = i;
                    for (; j > 0 && textKeyBefore(k, from[j - 1]); --j)
                        from[j] = from[j - 1];
                    from[j] = k;
                }
            } else {
                std::sort(from, from + n, textKeyBefore); // all keys equal: position order
            }
            if (intoTo)
                std::memcpy(to, from, n * sizeof(TextKey));
            return;
        }
        std::array<quint32, 256> count{};
        for (size_t i = 0; i < n; ++i)
            ++count[keyByte(from[i], byte)];
        if (count[keyByte(from[0], byte)] == n) {
            ++byte; // every key has this byte
            continue;
        }
        std::array<quint32, 256> start;
        quint32 sum = 0;
        for (size_t v = 0; v < 256; ++v) {
            start[v] = sum;
            sum += count[v];
        }
        std::array<quint32, 256> next = start;
        for (size_t i = 0; i < n; ++i)
            to[next[keyByte(from[i], byte)]++] = from[i];
        // The run now lies in `to`; each bucket is sorted from there.
        for (size_t v = 0; v < 256; ++v) {
            if (count[v] == 0)
                continue;
            TextKey* const bucket = to + start[v];
            if (count[v] == 1) {
                if (!intoTo)
                    from[start[v]] = *bucket;
                continue;
            }
            sortTextKeys(bucket, from + start[v], count[v], byte + 1, !intoTo);
        }
        return;
    }
}

} // namespace

void stableSortByBytes(std::span<int> order, const std::function<QByteArrayView(int item)>& textOf)
{
    const size_t n = order.size();
    LargeArray<TextKey> keys(n);
    makeKeys(order, [&](int item, quint32 pos) { keys[pos] = textKey(textOf(item), pos); });
    {
        LargeArray<TextKey> scratch(n);
        sortTextKeys(keys.data(), scratch.data(), n, 0, false);
    }
    // Rare: texts equal in their first 23 bytes that both go on. Each such run
    // is in position order, so a stable sort on the rest keeps it stable.
    for (size_t i = 0; i < n;) {
        size_t j = i + 1;
        while (j < n && sameTextKey(keys[j], keys[i]))
            ++j;
        if (j - i > 1 && (keys[i].word[2] & 0xFF) == kGoesOn) {
            auto rest = [&](size_t k) { return textOf(order[keys[k].pos]).sliced(kKeyedTextBytes); };
            const QByteArrayView first = rest(i);
            size_t k = i + 1;
            while (k < j && rest(k) == first)
                ++k;
            // Texts that are all the same are in order already.
            if (k < j) {
                std::stable_sort(keys.data() + i, keys.data() + j, [&](const TextKey& a, const TextKey& b) {
                    return compareBytes(textOf(order[a.pos]).sliced(kKeyedTextBytes),
                                        textOf(order[b.pos]).sliced(kKeyedTextBytes)) < 0;
                });
            }
        }
        i = j;
    }
    reorder(order, [&](size_t i) { return keys[i].pos; });
}

void stableSortByNumber(std::span<int> order, const std::function<qint64(int item)>& numberOf, bool descending)
{
    // Flipping the sign bit makes unsigned order the signed order; flipping
    // every bit reverses it while equal numbers stay equal (and stable).
    const quint64 flip = descending ? ~(quint64(1) << 63) : quint64(1) << 63;
    const size_t n = order.size();
    LargeArray<NumberKey> keys(n);
    makeKeys(order, [&](int item, quint32 pos) { keys[pos] = NumberKey{quint64(numberOf(item)) ^ flip, pos, 0}; });
    {
        LargeArray<NumberKey> scratch(n);
        sortNumberKeys(keys.data(), scratch.data(), n);
    }
    reorder(order, [&](size_t i) { return keys[i].pos; });
}

} // namespace lorvo
