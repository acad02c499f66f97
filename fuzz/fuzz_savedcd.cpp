// Saved-CD files from arbitrary bytes: parse, check against a small catalogue,
// put into a designed CD, write back, and read what was written.
//
// Properties: nothing crashes; reading the bytes from a file answers as reading
// them from memory; a CD that loaded is written without error, and what is
// written reads back to the same CD, up to the format's column cuts (sizes 8
// characters, capacities whose text is longer than 8 characters), the blanks
// the writer removes around the client and the label, and line breaks inside
// texts written as blanks; the skip messages stay bounded.
#include "core/savedcd/savedcdreader.h"
#include "core/savedcd/savedcdtext.h"
#include "core/savedcd/savedcdwriter.h"
#include "core/text/numbers.h"
#include "fuzz/fuzzsupport.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <limits>
#include <memory>

using namespace lorvo;
using lorvo::fuzz::bytesOf;

namespace {

struct Setup {
    QTemporaryDir dir;
    std::unique_ptr<Catalogue> catalogue;
    QString inputPath;
};
// Made once at start; its folder is removed at exit.
Setup& setup()
{
    static Setup s;
    return s;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}

// A few titles and melodies, a repeated code, and the extremes of the code range.
void makeCatalogue(const QString& folder)
{
    QByteArray main, melodies, categories;
    const qint32 codes[] = {1,
                            2,
                            3,
                            7,
                            7,
                            12,
                            45,
                            100,
                            1234,
                            -5,
                            0,
                            std::numeric_limits<qint32>::max(),
                            std::numeric_limits<qint32>::min()};
    int i = 0;
    for (qint32 code : codes) {
        TSoftwareRecord s;
        s.Code = code;
        s.Title = "Title " + QByteArray::number(i);
        s.Size = qint64(i) * 12345;
        s.CDName = "CD" + QByteArray::number(i % 3);
        s.CategoryId = i % 2;
        main += encodeSoftware(s);
        if (i % 2 == 0) {
            TMelodyRecord m;
            m.Code = code;
            m.AlbumCode = 45;
            m.Title = "Song " + QByteArray::number(i);
            m.Size = 35000;
            melodies += encodeMelody(m);
        }
        ++i;
    }
    categories += encodeCategory(TCategoryRecord{0, "Games", 0});
    categories += encodeCategory(TCategoryRecord{1, "Albums", 2});
    if (!writeFile(folder + QLatin1String(kMainFile), main) ||
        !writeFile(folder + QLatin1String(kMelodyFile), melodies) ||
        !writeFile(folder + QLatin1String(kCategoryFile), categories)) {
        std::fprintf(stderr, "cannot write the catalogue in %s\n", qPrintable(folder));
        std::abort();
    }
}

struct TreeLine {
    QByteArray id;
    QByteArray text;
    int parent = -1;
    bool operator==(const TreeLine&) const = default;
};

std::vector<TreeLine> treeLines(const CDTree& tree)
{
    const std::vector<CDNode*> nodes = tree.preorder();
    QHash<const CDNode*, int> index;
    for (int i = 0; i < int(nodes.size()); ++i)
        index.insert(nodes[std::size_t(i)], i);
    std::vector<TreeLine> lines;
    for (const CDNode* n : nodes)
        lines.push_back(TreeLine{n->id(), n->text, n->parent() ? index.value(n->parent()) : -1});
    return lines;
}

// A CD with content of its own, for seeing what a load replaces or keeps.
void fillStartingCD(DesignedCD& cd, Comparison comparison)
{
    cd.comparison = comparison;
    cd.cdLabel = "OLD LABEL";
    cd.cdCapacity = 650;
    cd.tree.CreateRoot(cd.cdLabel);
    cd.rows.push_back(CDRow{"Old title", "1.0", "CD9", "S1"});
    cd.tree.addChild(cd.tree.root(), "Old title", "S1");
}

// What the writer makes of a text: a line break inside it would split its
// line, so CR and LF are written as blanks.
QByteArray withoutBreaks(QByteArray text)
{
    text.replace('\r', ' ').replace('\n', ' ');
    return text;
}

void checkRoundTrip(const DesignedCD& cd, const LoadedCD& loaded, char sep)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const std::optional<QString> error = writeSavedCD(buffer, cd, loaded.client, QDate(2024, 2, 29), sep);
    FUZZ_CHECK(!error);

    const ParseResult again = parseSavedCD(buffer.data());
    FUZZ_CHECK(again.status == ParseResult::Parsed);
    const OpenResult reread = checkSavedCD(again.cd, *setup().catalogue, sep);
    FUZZ_CHECK(reread.ok());
    const LoadedCD& back = reread.cd;

    FUZZ_CHECK(back.skippedTitles.isEmpty() && back.skipList.isEmpty());
    FUZZ_CHECK(back.client == trimBlanks(withoutBreaks(loaded.client)));
    FUZZ_CHECK(back.label == trimBlanks(withoutBreaks(cd.cdLabel)));
    if ((wholeText(cd.cdCapacity) + sep + '0').size() <= 8)
        FUZZ_CHECK(back.capacity == cd.cdCapacity);

    FUZZ_CHECK(back.rows.size() == cd.rows.size());
    for (std::size_t i = 0; i < cd.rows.size(); ++i) {
        const CDRow& a = cd.rows[i];
        const CDRow& b = back.rows[i];
        FUZZ_CHECK(a.id == b.id && withoutBreaks(a.cdName) == b.cdName && withoutBreaks(a.title) == b.title);
        // A size text longer than its column ("12345678" read as "12345678.0")
        // is cut when written, which may only drop a separator and zeros.
        FUZZ_CHECK(parseDecimal(b.sizeText, sep) == parseDecimal(a.sizeText, sep));
        if (a.sizeText.size() <= 8)
            FUZZ_CHECK(b.sizeText == a.sizeText);
    }

    DesignedCD second;
    fillStartingCD(second, cd.comparison);
    applyLoadedCD(second, back, sep);
    std::vector<TreeLine> expected = treeLines(cd.tree);
    for (TreeLine& line : expected) {
        line.id = withoutBreaks(line.id);
        line.text = withoutBreaks(line.text);
    }
    expected.front().text = back.label; // the root carries the label
    FUZZ_CHECK(treeLines(second.tree) == expected);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Setup& s = setup();
    if (!s.dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        std::abort();
    }
    const QString folder = s.dir.path() + QLatin1Char('/');
    makeCatalogue(folder);
    s.catalogue = std::make_unique<Catalogue>(folder);
    s.inputPath = folder + QStringLiteral("input.lrv");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes = bytesOf(data, size);
    const char sep = size % 2 ? ',' : '.';
    const auto comparison = Comparison(size / 2 % 6);

    // Open from a file: the answer of the parse of the same bytes in memory, and
    // the CD untouched unless it loaded.
    const ParseResult parsed = parseSavedCD(bytes);
    FUZZ_CHECK(writeFile(setup().inputPath, bytes.toByteArray()));
    DesignedCD fromFile;
    fillStartingCD(fromFile, comparison);
    const std::vector<TreeLine> before = treeLines(fromFile.tree);
    const OpenResult opened = openSavedCD(fromFile, setup().inputPath, *setup().catalogue, sep);
    switch (parsed.status) {
    case ParseResult::WrongFormat:
        FUZZ_CHECK(opened.status == OpenResult::WrongFormat && opened.error.isEmpty());
        break;
    case ParseResult::Error:
        FUZZ_CHECK(opened.status == OpenResult::Error && opened.error == parsed.error);
        FUZZ_CHECK(!parsed.error.isEmpty());
        break;
    case ParseResult::Parsed:
        FUZZ_CHECK(opened.status != OpenResult::WrongFormat);
        FUZZ_CHECK(opened.ok() || !opened.error.isEmpty());
        break;
    }
    if (!opened.ok()) {
        FUZZ_CHECK(fromFile.rows.size() == 1 && fromFile.cdLabel == "OLD LABEL" && fromFile.cdCapacity == 650);
        FUZZ_CHECK(treeLines(fromFile.tree) == before);
        return 0;
    }

    const LoadedCD& loaded = opened.cd;
    FUZZ_CHECK(fromFile.rows.size() == loaded.rows.size());
    FUZZ_CHECK(fromFile.tree.preorder().size() == loaded.nodes.size() + 1);
    FUZZ_CHECK(fromFile.cdLabel == loaded.label && fromFile.cdCapacity == loaded.capacity);
    const qsizetype skipped = loaded.skippedTitles.size();
    FUZZ_CHECK(loaded.messages().size() == std::min<qsizetype>(skipped, kMaxSkipMessages + 1));
    for (const CDRow& row : fromFile.rows)
        FUZZ_CHECK(parseDecimal(row.sizeText, sep).has_value());
    // Nesting stays within its limit (parents come before their children in pre-order).
    const std::vector<TreeLine> lines = treeLines(fromFile.tree);
    std::vector<int> depth(lines.size(), 0);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        FUZZ_CHECK(lines[i].parent >= 0 && std::size_t(lines[i].parent) < i);
        depth[i] = depth[std::size_t(lines[i].parent)] + 1;
        FUZZ_CHECK(depth[i] <= kMaxTreeDepth);
    }

    checkRoundTrip(fromFile, loaded, sep);
    return 0;
}
