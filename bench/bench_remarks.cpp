// Reading a 1 MB remarks document with formatting runs into a QTextDocument
// against QTextDocument::setPlainText of the same document's plain text (the
// floor: building a document of that text), measured in the same run and
// reported as the median of per-pair ratios. Arg 0: the demo catalogue's
// remarks repeated; arg 1: a document with a format change every few words;
// arg 2: long paragraphs of plain words with a few accents and runs.
#include "benchsupport.h"

#include "readers/rtfreader.h"

#include <QFile>
#include <QGuiApplication>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

using namespace lorvo;

namespace {

constexpr double kLimit = 3.0;
constexpr int kPairs = 15;
constexpr qsizetype kSize = 1024 * 1024;

struct Document {
    const char* name;
    QByteArray rtf;
    QString plain; // the same document's plain text
};

// The demo catalogue's remarks repeated to a megabyte: paragraphs, headings,
// bold, italic, coloured and indented runs as a catalogue owner writes them.
QByteArray demoRemarks()
{
    QFile file(QStringLiteral(LORVO_DEMO_REMARKS));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the demo remarks");
    const QByteArray demo = file.readAll();
    // The tables stay once in front; the body up to the closing brace repeats.
    const qsizetype body = demo.indexOf("\\viewkind4");
    const qsizetype end = demo.lastIndexOf('}');
    if (body < 0 || end < body)
        throw std::runtime_error("unexpected demo remarks");
    QByteArray rtf = demo.left(body);
    while (rtf.size() < kSize)
        rtf += demo.mid(body, end - body);
    return rtf + "}";
}

// A format change every dozen characters or so, far denser than written
// remarks: it shows the cost per run of the document's own insertion.
QByteArray denseRuns()
{
    QByteArray r = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Sans;}{\\f1\\froman Serif;}}"
                   "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green70\\blue160;\\red190\\green30\\blue30;}\r\n";
    for (int i = 0; r.size() < kSize; ++i) {
        r += "\\pard\\qc\\f0\\fs28\\cf2\\b Section " + QByteArray::number(i) + "\\b0\\fs20\\cf1\\par\r\n";
        r += "\\pard\\li360\\fi-180 Plain text with a \\b bold run\\b0 , an \\i italic one\\i0 , "
             "\\ul underlined words\\ul0 , \\cf3 a coloured note\\cf1  and caf\\'e9 cr\\'e8me at \\u8364? 5 "
             "in {\\f1 another font} before the end of the paragraph.\\par\r\n";
    }
    return r + "}";
}

// Paragraphs of about 20 000 characters each, as a pasted article makes them:
// words with accented letters and quote marks written as escapes, and a bold
// or italic word about every sixty words.
QByteArray longParagraphs()
{
    QByteArray r = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Sans;}}\r\n\\pard\\fs20 ";
    static const char* const kWords[] = {"catalogue", "caf\\'e9",  "melody", "customer\\rquote s", "compilation",
                                         "disc",      "na\\'efve", "title",  "\\u8364?",           "order"};
    int paragraphLength = 0;
    for (int i = 0; r.size() < kSize; ++i) {
        QByteArray word = kWords[(i * 7 + i / 13) % std::size(kWords)];
        if (i % 61 == 0)
            word = "\\b " + word + "\\b0";
        else if (i % 67 == 0)
            word = "{\\i " + word + "}";
        r += word + ' ';
        paragraphLength += int(word.size()) + 1;
        if (paragraphLength > 20000) {
            r += "\\par\r\n";
            paragraphLength = 0;
        }
    }
    return r + "}";
}

Document makeDocument(const char* name, QByteArray rtf)
{
    QTextDocument doc;
    readRtf(rtf, doc);
    return {name, std::move(rtf), doc.toPlainText()};
}

const std::vector<Document>& documents()
{
    static const std::vector<Document> docs = {makeDocument("demo remarks to 1 MB", demoRemarks()),
                                               makeDocument("dense runs, 1 MB", denseRuns()),
                                               makeDocument("long paragraphs, 1 MB", longParagraphs())};
    return docs;
}

// Processor time of filling a new document; its destruction is not timed.
double fillSeconds(const std::function<void(QTextDocument&)>& fill)
{
    QTextDocument doc;
    return bench::measure([&] { fill(doc); }).cpu;
}

double readSeconds(const Document& d)
{
    return fillSeconds([&d](QTextDocument& doc) { readRtf(d.rtf, doc); });
}

double plainSeconds(const Document& d)
{
    return fillSeconds([&d](QTextDocument& doc) { doc.setPlainText(d.plain); });
}

void BM_PlainText(benchmark::State& state)
{
    const Document& d = documents()[size_t(state.range(0))];
    for (auto _ : state) {
        QTextDocument doc;
        doc.setPlainText(d.plain);
        benchmark::DoNotOptimize(doc.blockCount());
    }
}

void BM_Remarks(benchmark::State& state)
{
    const Document& d = documents()[size_t(state.range(0))];
    const double floor = plainSeconds(d);
    double total = 0;
    for (auto _ : state)
        total += readSeconds(d);
    state.counters["x_plain"] = total / double(state.iterations()) / floor;
}

// Floor and work alternate, so each pair sees the same machine load.
void printSummary()
{
    for (size_t i = 0; i < documents().size(); ++i) {
        const Document& d = documents()[i];
        bench::Figure f;
        f.name = QStringLiteral("Remarks, %1, read vs setPlainText").arg(QLatin1String(d.name));
        if (!bench::wanted(f.name))
            continue;
        std::vector<double> work, floor, ratios;
        for (int p = 0; p < kPairs; ++p) {
            floor.push_back(plainSeconds(d));
            work.push_back(readSeconds(d));
            ratios.push_back(work.back() / floor.back());
        }
        QTextDocument doc;
        doc.setPlainText(d.plain);
        f.ratio = bench::median(ratios);
        f.workMs = bench::median(work) * 1e3;
        f.floorMs = bench::median(floor) * 1e3;
        f.pairs = kPairs;
        // The limit holds for written remarks; the dense runs and the long
        // paragraphs (a few thousand runs against setPlainText's one per
        // paragraph) are for reference.
        if (i == 0)
            f.limit = kLimit;
        f.detail = QStringLiteral("cpu %1 / %2 ms, %3 blocks, %4 characters")
                       .arg(f.workMs, 0, 'f', 2)
                       .arg(f.floorMs, 0, 'f', 2)
                       .arg(doc.blockCount())
                       .arg(d.plain.size());
        bench::report(f);
    }
}

} // namespace

int main(int argc, char** argv)
{
    return bench::benchMain(argc, argv, bench::App::Gui,
                            {[] {
                                 // the inputs are built before anything is timed
                                 documents();
                             },
                             [] {
                                 benchmark::RegisterBenchmark("setPlainText 1 MB", BM_PlainText)
                                     ->Arg(0)
                                     ->Arg(1)
                                     ->Arg(2)
                                     ->Unit(benchmark::kMillisecond);
                                 benchmark::RegisterBenchmark("read 1 MB remarks", BM_Remarks)
                                     ->Arg(0)
                                     ->Arg(1)
                                     ->Arg(2)
                                     ->Unit(benchmark::kMillisecond);
                             },
                             [] { printSummary(); }});
}
