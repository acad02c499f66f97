#pragma once
// Best Fill: of the titles offered, the ones whose sizes add up to the most
// that still fits in a CD's free space.
//
// The order of merit between two choices: the larger total (never above the
// free space), then fewer titles, then the earlier titles (the choice holding
// the earliest title that one of them holds and the other does not).
//
// Sizes are exact fixed-point units, so the question is a subset sum over up
// to 7e9 units: no plain table of reachable sums fits in memory. The search
// tries, in turn, methods that each either prove their answer or give up:
//   - few titles (up to 22): every choice is weighed;
//   - up to 40 titles: every choice of each half is listed (a million at
//     most), and each choice of the first half meets the best second half
//     that still fits;
//   - a table of reachable sums in steps of the sizes' greatest common
//     divisor, when that table is small enough (whole or coarse sizes): the
//     fewest titles for every sum, kept for every suffix of the titles at
//     checkpoints only (about 2*sqrt(n) tables), rebuilt block by block to
//     pick the earliest titles;
//   - the free space reached exactly: no choice can beat a total equal to the
//     free space, and none with fewer titles exists when fewer than k0 titles
//     (the smallest count whose largest sizes reach it) cannot. Counts are
//     tried from k0 up; each count is searched over all choices in title
//     order, so the first found is the earliest.
// Until one of them proves an answer, a greedy fill (largest first) improved
// by exchanges stands; it is what a deadline or a cancel leaves. When every
// method gives up, the time left goes to the same from random orders. The
// result then says it is not proven.
#include "core/cds/designedcd.h"

#include <QDeadlineTimer>
#include <atomic>
#include <optional>
#include <span>
#include <vector>

namespace lorvo {

struct FillLimits {
    QDeadlineTimer deadline{QDeadlineTimer::Forever};
    const std::atomic<bool>* cancel = nullptr; // raised by another thread: stop soon
};

struct FillResult {
    std::vector<int> chosen; // indexes into the sizes, ascending
    qint64 total = 0;
    bool proven = false;    // no other choice is better or as good and earlier
    bool cancelled = false; // stopped by the cancel flag
};

// The best choice among `sizes` (units) for `freeUnits`. Sizes that are not
// positive or exceed the free space never take part; a free space of zero or
// less takes nothing.
FillResult BestFill(std::span<const qint64> sizes, qint64 freeUnits, const FillLimits& limits = {});

// Largest first (earlier first among equal sizes), each title taken when it
// still fits: the reference a best fill is measured against.
FillResult greedyFill(std::span<const qint64> sizes, qint64 freeUnits);

// The titles a Best Fill weighs: the selected rows whose size is a number,
// without those already on the CD and without a second row of the same title.
struct FillCandidates {
    std::vector<CDRow> rows;
    std::vector<qint64> sizes; // sizes[i] for rows[i]
};
FillCandidates fillCandidates(const std::vector<CDRow>& selected, const std::vector<CDRow>& onCD, char sep);

// The proving methods one by one, for tests: each gives the best choice when
// it can prove it within its bounds and `limits`, nothing otherwise. Sizes
// must be positive and not above freeUnits, and their sum above it.
namespace fillmethods {
std::optional<std::vector<int>> everyChoice(std::span<const qint64> sizes, qint64 freeUnits, const FillLimits& limits);
std::optional<std::vector<int>> halves(std::span<const qint64> sizes, qint64 freeUnits, const FillLimits& limits);
std::optional<std::vector<int>> sumTable(std::span<const qint64> sizes, qint64 freeUnits, const FillLimits& limits);
std::optional<std::vector<int>> exactTotal(std::span<const qint64> sizes, qint64 freeUnits, const FillLimits& limits);
} // namespace fillmethods

} // namespace lorvo
