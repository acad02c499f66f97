#include "platform/largememory.h"

#include <QFile>
#include <QTest>
#include <cstdint>
#include <cstdlib>

using namespace lorvo;

namespace {

// What /proc/self/smaps says of the mapping that holds `address`: the value
// of its `field` line ("THPeligible"), or an empty text.
[[maybe_unused]] QByteArray mappingField(const void* address, const QByteArray& field)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return {};
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    bool inside = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        // A mapping's first line starts "begin-end perms ..."; its fields are "Name: value".
        const qsizetype space = line.indexOf(' ');
        const qsizetype dash = line.left(space).indexOf('-');
        if (dash > 0 && !line.left(space).endsWith(':')) {
            bool okBegin = false, okEnd = false;
            const auto begin = std::uintptr_t(line.left(dash).toULongLong(&okBegin, 16));
            const auto end = std::uintptr_t(line.mid(dash + 1, space - dash - 1).toULongLong(&okEnd, 16));
            inside = okBegin && okEnd && begin <= at && at < end;
        } else if (inside && line.startsWith(field + ':')) {
            return line.mid(field.size() + 1).trimmed();
        }
    }
    return {};
}

[[maybe_unused]] bool largePagesOnAdvice()
{
    QFile enabled(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    return enabled.open(QIODevice::ReadOnly) && !enabled.readAll().contains("[never]");
}

} // namespace

class TestLargeMemory : public QObject {
    Q_OBJECT

private slots:
    // The view of a million rows asks the heap for 8 MiB in one block; after
    // the start-up set-up that block lies where large pages may serve it.
    void heapBlocksMayUseLargePages()
    {
#if !defined(__linux__) || !defined(__GLIBC__)
        QSKIP("the heap is set up only with the GNU C library on Linux");
#elif defined(__SANITIZE_ADDRESS__)
        QSKIP("the address sanitizer replaces the C library's heap");
#else
        if (!largePagesOnAdvice())
            QSKIP("large pages are switched off on this system");
        prepareHeap();
        void* block = std::malloc(std::size_t(8) << 20);
        QVERIFY(block);
        const QByteArray eligible = mappingField(static_cast<char*>(block) + (std::size_t(4) << 20), "THPeligible");
        std::free(block);
        QCOMPARE(eligible, QByteArray("1"));
#endif
    }

    void largeArrayKeepsWhatItCarriesOver()
    {
        LargeArray<int> a(3);
        for (int i = 0; i < 3; ++i)
            a[size_t(i)] = 10 + i;
        a.grow(size_t(1) << 20, 3); // past the size served by large pages
        QVERIFY(a.capacity() >= size_t(1) << 20);
        QCOMPARE(a[0], 10);
        QCOMPARE(a[2], 12);
        a[(size_t(1) << 20) - 1] = 7; // the whole capacity is writable
        a.grow(2, 0);                 // never shrinks
        QVERIFY(a.capacity() >= size_t(1) << 20);
        QCOMPARE(a[1], 11);
    }
};

QTEST_GUILESS_MAIN(TestLargeMemory)
#include "tst_largememory.moc"
