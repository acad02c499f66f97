#include "core/cds/bestfill.h"

#include "core/cds/titleid.h"
#include "core/text/numbers.h"

#include <QHash>
#include <QSet>
#include <QtNumeric>
#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>
#include <random>

namespace lorvo {

namespace {

// Far above any capacity (2^31 MB); keeps every sum of up to 2^16 sizes in 64 bits.
constexpr qint64 kMaxFree = qint64(1) << 46;
// Every choice of up to this many titles is weighed (4 million).
constexpr int kEveryChoiceMax = 22;
// Up to this many titles the choices of each half are listed (2^20 at most).
constexpr int kHalvesMax = 40;
// The table of sums: its memory (all tables at once) and its work (cells).
constexpr qint64 kTableBytes = qint64(40) << 20;
constexpr qint64 kTableCells = qint64(600) << 20;
// Exact totals are searched over choices of up to this many titles.
constexpr int kExactMaxCount = 4;

// The cancel flag on every call; the clock every few thousand calls of a
// short step, or on every call of a long one (stoppedNow).
class Watch {
public:
    explicit Watch(const FillLimits& limits) : m_limits(limits) {}
    bool stopped() { return check(((++m_calls & 0xFFF) == 0)); }
    bool stoppedNow() { return check(true); }

private:
    bool check(bool clock)
    {
        if (m_stopped)
            return true;
        if (m_limits.cancel && m_limits.cancel->load(std::memory_order_relaxed))
            m_stopped = true;
        else if (clock && m_limits.deadline.hasExpired())
            m_stopped = true;
        return m_stopped;
    }

    const FillLimits& m_limits;
    quint32 m_calls = 0;
    bool m_stopped = false;
};

qint64 sumOf(std::span<const qint64> sizes, const std::vector<int>& chosen)
{
    qint64 total = 0;
    for (int i : chosen)
        total += sizes[size_t(i)];
    return total;
}

// Largest first, earlier first among equals.
std::vector<int> largestFirst(std::span<const qint64> sizes)
{
    std::vector<int> order(sizes.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return sizes[size_t(a)] > sizes[size_t(b)]; });
    return order;
}

std::vector<int> greedyChoice(std::span<const qint64> sizes, qint64 freeUnits)
{
    std::vector<int> chosen;
    qint64 left = freeUnits;
    for (int i : largestFirst(sizes)) {
        if (sizes[size_t(i)] > 0 && sizes[size_t(i)] <= left) {
            chosen.push_back(i);
            left -= sizes[size_t(i)];
        }
    }
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

// From the titles in `order` each taken while it fits, exchanges while one
// raises the total: one more title, one title for a larger one, or two more
// titles. `bySize` is largestFirst(sizes).
std::vector<int> exchanges(std::span<const qint64> sizes, qint64 freeUnits, const std::vector<int>& order,
                           const std::vector<int>& bySize, Watch& watch)
{
    const int n = int(sizes.size());
    std::vector<char> in(size_t(n), 0);
    qint64 total = 0;
    for (int i : order) {
        if (sizes[size_t(i)] <= freeUnits - total) {
            in[size_t(i)] = 1;
            total += sizes[size_t(i)];
        }
    }
    // Each pass raises the total; the bound keeps a pathological set from looping long.
    for (int pass = 0; pass < 10000 && total < freeUnits && !watch.stoppedNow(); ++pass) {
        std::vector<qint64> outSizes; // ascending
        std::vector<int> outItems;
        for (auto it = bySize.rbegin(); it != bySize.rend(); ++it) {
            if (!in[size_t(*it)]) {
                outSizes.push_back(sizes[size_t(*it)]);
                outItems.push_back(*it);
            }
        }
        const qint64 gap = freeUnits - total;
        // The largest outside title not above `room`, -1 for none.
        const auto largestUpTo = [&](qint64 room) {
            const auto at = std::upper_bound(outSizes.begin(), outSizes.end(), room);
            return at == outSizes.begin() ? -1 : int(at - outSizes.begin()) - 1;
        };
        qint64 bestGain = 0;
        int drop = -1, take = -1, take2 = -1;
        if (const int b = largestUpTo(gap); b >= 0) {
            bestGain = outSizes[size_t(b)];
            take = b;
        }
        for (int i = 0; i < n; ++i) {
            if (!in[size_t(i)])
                continue;
            const int b = largestUpTo(gap + sizes[size_t(i)]);
            if (b >= 0 && outSizes[size_t(b)] - sizes[size_t(i)] > bestGain) {
                bestGain = outSizes[size_t(b)] - sizes[size_t(i)];
                drop = i;
                take = b;
                take2 = -1;
            }
        }
        // Two outside titles: the largest pair not above the gap.
        for (int lo = 0, hi = int(outSizes.size()) - 1; lo < hi;) {
            const qint64 pair = outSizes[size_t(lo)] + outSizes[size_t(hi)];
            if (pair > gap) {
                --hi;
                continue;
            }
            if (pair > bestGain) {
                bestGain = pair;
                drop = -1;
                take = lo;
                take2 = hi;
            }
            ++lo;
        }
        if (bestGain <= 0)
            break;
        if (drop >= 0)
            in[size_t(drop)] = 0;
        in[size_t(outItems[size_t(take)])] = 1;
        if (take2 >= 0)
            in[size_t(outItems[size_t(take2)])] = 1;
        total += bestGain;
    }
    std::vector<int> chosen;
    for (int i = 0; i < n; ++i) {
        if (in[size_t(i)])
            chosen.push_back(i);
    }
    return chosen;
}

// Exchanges from the greedy choice, then from `restarts` random orders while
// the clock allows, until the free space is reached exactly.
constexpr int kRestarts = 64;
std::vector<int> improvedGreedy(std::span<const qint64> sizes, qint64 freeUnits, Watch& watch, int restarts)
{
    const std::vector<int> bySize = largestFirst(sizes);
    std::vector<int> best = exchanges(sizes, freeUnits, bySize, bySize, watch);
    qint64 bestTotal = sumOf(sizes, best);
    std::vector<int> order = bySize;
    std::mt19937 rng(1); // the same answer every time for the same titles
    for (int r = 0; r < restarts && bestTotal < freeUnits && !watch.stoppedNow(); ++r) {
        std::shuffle(order.begin(), order.end(), rng);
        std::vector<int> c = exchanges(sizes, freeUnits, order, bySize, watch);
        const qint64 total = sumOf(sizes, c);
        if (total > bestTotal) {
            best = std::move(c);
            bestTotal = total;
        }
    }
    return best;
}

// The least number of the largest titles whose sizes reach `freeUnits`; 0 when all of them do not.
int leastCountReaching(std::span<const qint64> sizes, qint64 freeUnits)
{
    qint64 sum = 0;
    int count = 0;
    for (int i : largestFirst(sizes)) {
        sum += sizes[size_t(i)];
        ++count;
        if (sum >= freeUnits)
            return count;
    }
    return 0;
}

} // namespace

namespace fillmethods {

// Every choice in Gray-code order, so each differs from the last by one title.
// Title i is bit (n-1-i) of the mask: among choices of one count, the one with
// the earliest differing title is the larger mask.
std::optional<std::vector<int>> everyChoice(std::span<const qint64> sizes, qint64 freeUnits, const FillLimits& limits)
{
    const int n = int(sizes.size());
    if (n > kEveryChoiceMax)
        return std::nullopt;
    Watch watch(limits);
    quint32 mask = 0, bestMask = 0;
    qint64 sum = 0, bestSum = 0;
    int bestCount = 0;
    for (quint32 k = 1; k < (quint32(1) << n); ++k) {
        const int bit = std::countr_zero(k);
        const quint32 b = quint32(1) << bit;
        const qint64 size = sizes[size_t(n - 1 - bit)];
        if ((k & 0xFFFF) == 0 && watch.stoppedNow())
            return std::nullopt;
        mask ^= b;
        sum += (mask & b) ? size : -size;
        if (sum > freeUnits || sum < bestSum)
            continue;
        const int count = std::popcount(mask);
        if (sum > bestSum || count < bestCount || (count == bestCount && mask > bestMask)) {
            bestSum = sum;
            bestCount = count;
            bestMask = mask;
        }
    }
    std::vector<int> chosen;
    for (int i = 0; i < n; ++i) {
        if (bestMask & (quint32(1) << (n - 1 - i)))
            chosen.push_back(i);
    }
    return chosen;
}

// Meet in the middle: every choice of the second half of the titles is listed
// once, sorted by total, keeping for each total its fewest titles and then its
// earliest; every choice of the first half is then completed by the largest
// second-half total that still fits. The first half's titles come before the
// second's, so the earlier of two choices is decided by the first half unless
// that is the same.
std::optional<std::vector<int>> halves(std::span<const qint64> sizes, qint64 freeUnits, const FillLimits& limits)
{
    const int n = int(sizes.size());
    if (n > kHalvesMax)
        return std::nullopt;
    Watch watch(limits);
    const int h = n / 2, nb = n - h;
    struct Part {
        qint64 sum;
        quint32 mask; // title h+j is bit (nb-1-j): among equal counts, the larger mask is the earlier choice
        int count;
    };
    std::vector<Part> second(size_t(1) << nb);
    second[0] = {0, 0, 0};
    for (quint32 m = 1; m < (quint32(1) << nb); ++m) {
        if ((m & 0xFFFF) == 0 && watch.stoppedNow())
            return std::nullopt;
        const int bit = std::countr_zero(m);
        const Part& rest = second[m & (m - 1)];
        second[m] = {rest.sum + sizes[size_t(h + nb - 1 - bit)], m, rest.count + 1};
    }
    std::erase_if(second, [&](const Part& p) { return p.sum > freeUnits; });
    std::sort(second.begin(), second.end(), [](const Part& a, const Part& b) {
        if (a.sum != b.sum)
            return a.sum < b.sum;
        if (a.count != b.count)
            return a.count < b.count;
        return a.mask > b.mask;
    });
    // The best of each total comes first among its equals.
    second.erase(std::unique(second.begin(), second.end(), [](const Part& a, const Part& b) { return a.sum == b.sum; }),
                 second.end());

    qint64 bestSum = -1;
    int bestCount = 0;
    quint32 bestA = 0, bestB = 0;
    quint32 maskA = 0;
    qint64 sumA = 0;
    for (quint64 k = 0; k < (quint64(1) << h); ++k) {
        if (k > 0) { // Gray code: one title of the first half in or out
            if ((k & 0xFFFF) == 0 && watch.stoppedNow())
                return std::nullopt;
            const int bit = std::countr_zero(k);
            const quint32 b = quint32(1) << bit;
            maskA ^= b;
            sumA += (maskA & b) ? sizes[size_t(h - 1 - bit)] : -sizes[size_t(h - 1 - bit)];
        }
        if (sumA > freeUnits)
            continue;
        const auto at = std::upper_bound(second.begin(), second.end(), freeUnits - sumA,
                                         [](qint64 v, const Part& p) { return v < p.sum; });
        const Part& b = *(at - 1); // the empty choice (0) is always there
        const qint64 sum = sumA + b.sum;
        const int count = std::popcount(maskA) + b.count;
        if (sum > bestSum ||
            (sum == bestSum &&
             (count < bestCount || (count == bestCount && (maskA > bestA || (maskA == bestA && b.mask > bestB)))))) {
            bestSum = sum;
            bestCount = count;
            bestA = maskA;
            bestB = b.mask;
        }
    }
    std::vector<int> chosen;
    for (int i = 0; i < h; ++i) {
        if (bestA & (quint32(1) << (h - 1 - i)))
            chosen.push_back(i);
    }
    for (int j = 0; j < nb; ++j) {
        if (bestB & (quint32(1) << (nb - 1 - j)))
            chosen.push_back(h + j);
    }
    return chosen;
}

// In steps of g, the sizes' greatest common divisor, only floor(free/g) sums
// matter. fewest[s] is the least count of titles i..n-1 that sum to s steps.
// The best total T and its count K come from the table of all titles; then,
// title by title in order, a title is taken when the titles after it can make
// up the rest with one title less, which picks the earliest titles. Those
// later tables are kept only at every B-th title (checkpoints) and rebuilt one
// block of B at a time, so about n/B + B tables live at once.
std::optional<std::vector<int>> sumTable(std::span<const qint64> sizes, qint64 freeUnits, const FillLimits& limits)
{
    using Count = quint16;
    constexpr Count kNone = 0xFFFE; // kNone + 1 still compares above every count
    const int n = int(sizes.size());
    if (n == 0 || n >= int(kNone))
        return std::nullopt;
    qint64 g = 0;
    for (qint64 s : sizes)
        g = std::gcd(g, s);
    const qint64 steps = freeUnits / g + 1;
    const int block = std::max(1, int(std::lround(std::sqrt(double(n)))));
    const qint64 tables = (n + block - 1) / block + 1 + block;
    if (steps > kTableBytes / qint64(sizeof(Count)) / tables || qint64(n) * steps * 2 > kTableCells)
        return std::nullopt;
    Watch watch(limits);
    std::vector<qint64> step(sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i)
        step[i] = sizes[i] / g;

    using Table = std::vector<Count>;
    const auto emptyTable = [&] {
        Table t(size_t(steps), kNone);
        t[0] = 0;
        return t;
    };
    const auto addTitle = [&](Table& t, int i) {
        const qint64 v = step[size_t(i)];
        Count* c = t.data();
        for (qint64 s = steps - 1; s >= v; --s)
            c[s] = std::min<Count>(c[s], Count(c[s - v] + 1));
    };

    // checkpoints[j]: the table of titles j*block..n-1.
    const int blocks = (n + block - 1) / block;
    std::vector<Table> checkpoints(size_t(blocks) + 1);
    Table t = emptyTable();
    checkpoints[size_t(blocks)] = t;
    for (int i = n - 1; i >= 0; --i) {
        if (watch.stoppedNow())
            return std::nullopt;
        addTitle(t, i);
        if (i % block == 0)
            checkpoints[size_t(i / block)] = t;
    }
    qint64 target = steps - 1;
    while (t[size_t(target)] == kNone)
        --target; // t[0] is 0
    int count = t[size_t(target)];
    t = Table();

    std::vector<int> chosen;
    std::vector<Table> after(static_cast<size_t>(block)); // after[k]: titles (first+k+1)..n-1
    for (int j = 0; j < blocks && count > 0; ++j) {
        const int first = j * block;
        const int last = std::min(n, first + block); // exclusive
        after[size_t(last - first - 1)] = checkpoints[size_t(j) + 1];
        for (int i = last - 1; i > first; --i) {
            if (watch.stoppedNow())
                return std::nullopt;
            after[size_t(i - first - 1)] = after[size_t(i - first)];
            addTitle(after[size_t(i - first - 1)], i);
        }
        for (int i = first; i < last && count > 0; ++i) {
            const Table& rest = after[size_t(i - first)];
            const qint64 v = step[size_t(i)];
            if (v <= target && rest[size_t(target - v)] == count - 1) {
                chosen.push_back(i);
                target -= v;
                --count;
            }
        }
        checkpoints[size_t(j)] = Table();
    }
    return chosen;
}

// Counts from k0 up to kExactMaxCount, each searched in title order for a
// choice whose total is exactly the free space.
std::optional<std::vector<int>> exactTotal(std::span<const qint64> sizes, qint64 freeUnits, const FillLimits& limits)
{
    const int n = int(sizes.size());
    const int least = leastCountReaching(sizes, freeUnits);
    if (least == 0 || least > kExactMaxCount)
        return std::nullopt;
    Watch watch(limits);
    // Where each size occurs, in title order.
    QHash<qint64, std::vector<int>> where;
    for (int i = 0; i < n; ++i)
        where[sizes[size_t(i)]].push_back(i);
    // smallest[k] / largest[k]: the least / most that k titles can sum to.
    std::vector<qint64> sorted(sizes.begin(), sizes.end());
    std::sort(sorted.begin(), sorted.end());
    std::vector<qint64> smallest(size_t(kExactMaxCount) + 1, 0), largest(size_t(kExactMaxCount) + 1, 0);
    for (int k = 1; k <= kExactMaxCount && k <= n; ++k) {
        smallest[size_t(k)] = smallest[size_t(k) - 1] + sorted[size_t(k) - 1];
        largest[size_t(k)] = largest[size_t(k) - 1] + sorted[size_t(n - k)];
    }

    enum Outcome { Found, None, Stopped };
    std::vector<int> picked;
    // The earliest choice of k titles after `after` summing to `target`
    // (appended to picked in title order). The depth is at most kExactMaxCount.
    const auto find = [&](const auto& self, int k, qint64 target, int after) -> Outcome {
        if (k == 1) {
            const auto it = where.constFind(target);
            if (it == where.constEnd())
                return None;
            const auto next = std::upper_bound(it->begin(), it->end(), after);
            if (next == it->end())
                return None;
            picked.push_back(*next);
            return Found;
        }
        for (int i = after + 1; i <= n - k; ++i) {
            if (watch.stopped())
                return Stopped;
            const qint64 rest = target - sizes[size_t(i)];
            if (rest < smallest[size_t(k) - 1] || rest > largest[size_t(k) - 1])
                continue;
            picked.push_back(i);
            const Outcome o = self(self, k - 1, rest, i);
            if (o != None)
                return o;
            picked.pop_back();
        }
        return None;
    };
    for (int k = least; k <= kExactMaxCount && k <= n; ++k) {
        if (freeUnits < smallest[size_t(k)] || freeUnits > largest[size_t(k)])
            continue;
        picked.clear();
        const Outcome o = find(find, k, freeUnits, -1);
        if (o == Found)
            return picked;
        if (o == Stopped)
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace fillmethods

FillResult greedyFill(std::span<const qint64> sizes, qint64 freeUnits)
{
    FillResult r;
    r.chosen = greedyChoice(sizes, freeUnits);
    r.total = sumOf(sizes, r.chosen);
    return r;
}

FillResult BestFill(std::span<const qint64> sizes, qint64 freeUnits, const FillLimits& limits)
{
    FillResult result;
    result.proven = true;
    if (freeUnits <= 0)
        return result;
    // Only titles that can fit take part; the methods see them in title order.
    std::vector<int> usable;
    std::vector<qint64> w;
    qint64 all = 0;
    bool allOverflow = false;
    for (size_t i = 0; i < sizes.size(); ++i) {
        if (sizes[i] > 0 && sizes[i] <= freeUnits) {
            usable.push_back(int(i));
            w.push_back(sizes[i]);
            allOverflow = allOverflow || qAddOverflow(all, sizes[i], &all);
        }
    }
    const auto take = [&](const std::vector<int>& local) {
        result.chosen.clear();
        for (int i : local)
            result.chosen.push_back(usable[size_t(i)]);
        result.total = sumOf(sizes, result.chosen);
    };
    if (!allOverflow && all <= freeUnits) {
        result.chosen = usable;
        result.total = all;
        return result;
    }

    result.proven = false;
    if (freeUnits > kMaxFree) {
        // No CD is that large; the sums below could overflow.
        take(greedyChoice(w, freeUnits));
        return result;
    }
    Watch watch(limits);
    take(improvedGreedy(w, freeUnits, watch, 0));
    using Method = std::optional<std::vector<int>> (*)(std::span<const qint64>, qint64, const FillLimits&);
    for (Method method :
         {fillmethods::everyChoice, fillmethods::exactTotal, fillmethods::halves, fillmethods::sumTable}) {
        if (watch.stoppedNow())
            break;
        if (const std::optional<std::vector<int>> best = method(w, freeUnits, limits)) {
            take(*best);
            result.proven = true;
            return result;
        }
    }
    // Nothing proved: what time is left goes to fills from other starts.
    if (!watch.stoppedNow()) {
        const qint64 found = result.total;
        const std::vector<int> more = improvedGreedy(w, freeUnits, watch, kRestarts);
        if (sumOf(w, more) > found)
            take(more);
    }
    result.cancelled = !result.proven && limits.cancel && limits.cancel->load();
    return result;
}

FillCandidates fillCandidates(const std::vector<CDRow>& selected, const std::vector<CDRow>& onCD, char sep)
{
    FillCandidates out;
    QSet<TitleId> seen;
    for (const CDRow& r : onCD)
        seen.insert(TitleId::read(r.id));
    for (const CDRow& r : selected) {
        const std::optional<qint64> size = parseDecimal(r.sizeText, sep);
        if (!size)
            continue;
        const TitleId id = TitleId::read(r.id);
        if (seen.contains(id))
            continue;
        seen.insert(id);
        out.rows.push_back(r);
        out.sizes.push_back(*size);
    }
    return out;
}

} // namespace lorvo
