// Reading a 1 MB remarks document with formatting runs into a QTextDocument
// against QTextDocument::setPlainText of the same document's plain text (the
// floor: building a document of that text), measured in the same run and
// reported as the median of per-pair ratios.
#include "benchsupport.h"

#include "gui/windows/rtfreader.h"

#include <QGuiApplication>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace lorvo;

namespace {

constexpr double kLimit = 3.0;
constexpr int kPairs = 15;

// Headings and body paragraphs with bold, italic, underlined and coloured
// runs, 8-bit and Unicode characters: about a megabyte.
const QByteArray& remarks()
{
    static const QByteArray rtf = [] {
        QByteArray r = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Sans;}{\\f1\\froman Serif;}}"
                       "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green70\\blue160;\\red190\\green30\\blue30;}\r\n";
        for (int i = 0; r.size() < 1024 * 1024; ++i) {
            r += "\\pard\\qc\\f0\\fs28\\cf2\\b Section " + QByteArray::number(i) + "\\b0\\fs20\\cf1\\par\r\n";
            r += "\\pard\\li360\\fi-180 Plain text with a \\b bold run\\b0 , an \\i italic one\\i0 , "
                 "\\ul underlined words\\ul0 , \\cf3 a coloured note\\cf1  and caf\\'e9 cr\\'e8me at \\u8364? 5 "
                 "in {\\f1 another font} before the end of the paragraph.\\par\r\n";
        }
        r += "}";
        return r;
    }();
    return rtf;
}

const QString& plainText()
{
    static const QString text = [] {
        QTextDocument doc;
        readRtf(remarks(), doc);
        return doc.toPlainText();
    }();
    return text;
}

void readRemarks(QTextDocument& doc)
{
    readRtf(remarks(), doc);
}

void setPlain(QTextDocument& doc)
{
    doc.setPlainText(plainText());
}

// Processor time of filling a new document; its destruction is not timed.
double fillSeconds(void (*fill)(QTextDocument&))
{
    QTextDocument doc;
    return bench::medianCpuSeconds(1, [&] { fill(doc); });
}

void BM_PlainText(benchmark::State& state)
{
    for (auto _ : state) {
        QTextDocument doc;
        setPlain(doc);
        benchmark::DoNotOptimize(doc.blockCount());
    }
}

void BM_Remarks(benchmark::State& state)
{
    const double floor = fillSeconds(setPlain);
    double total = 0;
    for (auto _ : state)
        total += fillSeconds(readRemarks);
    state.counters["x_plain"] = total / double(state.iterations()) / floor;
    state.counters["limit"] = kLimit;
}

double median(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// Floor and work alternate, so each pair sees the same machine load.
void printSummary()
{
    std::vector<double> work, floor, ratios;
    for (int i = 0; i < kPairs; ++i) {
        floor.push_back(fillSeconds(setPlain));
        work.push_back(fillSeconds(readRemarks));
        ratios.push_back(work.back() / floor.back());
    }
    const double ratio = median(ratios);
    QTextDocument doc;
    readRemarks(doc);
    std::printf("\nA %.2f MB remarks document (%d paragraphs, %lld characters) read into a QTextDocument against\n"
                "setPlainText of its plain text (processor time, median of %d alternating pairs)\n",
                remarks().size() / (1024.0 * 1024.0), doc.blockCount(), static_cast<long long>(plainText().size()),
                kPairs);
    std::printf("%-28s %10s %10s %8s %6s\n", "work", "work ms", "plain ms", "ratio", "limit");
    std::printf("%-28s %10.2f %10.2f %8.2f %6.1f%s\n", "read formatted remarks", median(work) * 1e3,
                median(floor) * 1e3, ratio, kLimit, ratio <= kLimit ? "" : "  OVER");
}

} // namespace

int main(int argc, char** argv)
{
    // Fonts in formats need a GUI application; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    plainText(); // build both inputs before anything is timed
    benchmark::RegisterBenchmark("setPlainText 1 MB", BM_PlainText)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("read 1 MB remarks", BM_Remarks)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    printSummary();
    benchmark::Shutdown();
    return 0;
}
