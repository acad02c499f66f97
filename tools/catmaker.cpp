// lorvo-catmaker: writes the demo catalogue from its description, or a large
// synthetic catalogue for measurements.
#include "tools/maker/catalogmaker.h"

#include "core/catalogue/fileerror.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>
#include <stdexcept>

namespace {

// Turns the command line into one call of the catalogue maker. The demo command takes exactly a
// description and a folder; the synthetic command takes a folder and then options in free order,
// collected into one struct before the maker is called. The exit code is 0 for success or help, 2
// for a bad command line and 1 when the maker throws.
const char* const kUsage = "Usage:\n"
                           "  lorvo-catmaker demo <description.json> <outFolder>\n"
                           "  lorvo-catmaker synthetic <outFolder> [--titles N] [--melodies N] [--categories N]\n"
                           "                 [--album-categories N] [--seed N] [--pictures] [--vocabulary]\n";

// Without a problem this is the requested help, on stdout with code 0; with one, the message and
// the usage go to stderr with code 2.
int usage(const char* problem = nullptr)
{
    if (problem)
        std::fprintf(stderr, "lorvo-catmaker: %s\n", problem);
    std::fputs(kUsage, problem ? stderr : stdout);
    return problem ? 2 : 0;
}

bool readCount(const QStringList& args, qsizetype& i, long long min, long long max, long long& value)
{
    if (i + 1 >= args.size())
        return false;
    bool ok = false;
    // Steps i onto the value, so the loop in main goes on behind it: for "--titles 500" i moves
    // from the option to 500. It stays moved when the check below fails.
    value = args[++i].toLongLong(&ok);
    return ok && value >= min && value <= max;
}

} // namespace

int main(int argc, char** argv)
{
    // Only fonts are needed, never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The constructor picks the platform plugin, so the variable has to be set by now.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();

    if (args.size() >= 2 && (args[1] == QLatin1String("--help") || args[1] == QLatin1String("-h")))
        return usage();
    try {
        QElapsedTimer timer;
        timer.start();
        if (args.size() == 4 && args[1] == QLatin1String("demo")) {
            lorvo::maker::writeFromDescription(args[2], args[3]);
            std::printf("Demo catalogue written to %s\n", qPrintable(args[3]));
            return 0;
        }
        if (args.size() >= 3 && args[1] == QLatin1String("synthetic")) {
            lorvo::maker::SyntheticOptions options;
            for (qsizetype i = 3; i < args.size(); ++i) {
                const QString& a = args[i];
                long long v = 0;
                if (a == QLatin1String("--pictures")) {
                    options.pictures = true;
                } else if (a == QLatin1String("--vocabulary")) {
                    options.vocabulary = true;
                } else if (a == QLatin1String("--titles") && readCount(args, i, 0, 100000000, v)) {
                    options.titles = int(v);
                } else if (a == QLatin1String("--melodies") && readCount(args, i, 0, 100000000, v)) {
                    options.melodies = int(v);
                } else if (a == QLatin1String("--categories") && readCount(args, i, 1, 100000, v)) {
                    options.categories = int(v);
                } else if (a == QLatin1String("--album-categories") && readCount(args, i, 0, 100000, v)) {
                    options.albumCategories = int(v);
                } else if (a == QLatin1String("--seed") && readCount(args, i, 0, 0xFFFFFFFFll, v)) {
                    options.seed = quint32(v);
                } else {
                    // The reference a still means the option even if readCount has moved i, so the
                    // message names "--titles" and not its wrong value.
                    return usage(qPrintable(QStringLiteral("bad option %1").arg(a)));
                }
            }
            lorvo::maker::writeSynthetic(args[2], options);
            std::printf("Synthetic catalogue (%d titles, %d melodies) written to %s in %.2f s\n", options.titles,
                        options.melodies, qPrintable(args[2]), timer.elapsed() / 1000.0);
            return 0;
        }
        return usage("unknown command");
    } catch (const lorvo::FileError& e) {
        // Has its own handler so that the name of the file is printed too; both handlers fall
        // through to the return of 1.
        std::fprintf(stderr, "lorvo-catmaker: %s: %s\n", qPrintable(e.fileName()), qPrintable(e.description()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lorvo-catmaker: %s\n", e.what());
    }
    return 1;
}
