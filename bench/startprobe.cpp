// lorvo-startprobe: one start of the program, measured from inside, for the
// start-up benchmark (bench_startup runs it as a child process).
//
//   lorvo-startprobe window <catalogueFolder>   starts as the program does;
//   lorvo-startprobe floor <catalogueFolder>    the floor: Qt starts, Main.scl
//       is read once in 64 KiB chunks, an empty window is shown and painted.
//
// It prints "<processor ms> <peak resident KiB> <rows> <resident KiB now>" at the first paint of
// the window, and for `window` a second such line once the software list has
// painted after the first category was listed; then it ends at once, without
// tearing anything down.
#include "benchsupport.h"
#include "platform/largememory.h"

#include "gui/common/titlelistview.h"
#include "gui/main/mainwindow.h"
#include "models/softwarelistmodel.h"

#include <QApplication>
#include <QDate>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>

#if defined(Q_OS_UNIX)
#include <sys/resource.h>
#endif

namespace {

long peakResidentKiB()
{
#if defined(Q_OS_UNIX)
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0)
        return usage.ru_maxrss; // KiB on Linux
#endif
    return 0;
}

// Resident size now (Linux); 0 elsewhere. Unlike the peak, it leaves out what
// a pass held only while it ran.
long residentKiBNow()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// Once the watched widget has painted while `ready` holds, reports after the
// paint event has been handled, then runs `then`.
class PaintProbe : public QObject {
public:
    PaintProbe(std::function<bool()> ready, std::function<int()> rows, std::function<void()> then)
        : m_ready(std::move(ready)), m_rows(std::move(rows)), m_then(std::move(then))
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_done && m_ready()) {
            m_done = true;
            QTimer::singleShot(0, this, [this] {
                const double cpuMs = 1e3 * double(std::clock()) / CLOCKS_PER_SEC;
                std::printf("%.3f %ld %d %ld\n", cpuMs, peakResidentKiB(), m_rows(), residentKiBNow());
                std::fflush(stdout);
                m_then();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> m_ready;
    std::function<int()> m_rows;
    std::function<void()> m_then;
    bool m_done = false;
};

[[noreturn]] void endNow()
{
    std::_Exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "window") != 0 && std::strcmp(argv[1], "floor") != 0)) {
        std::fprintf(stderr, "usage: lorvo-startprobe window|floor <catalogueFolder>\n");
        return 2;
    }
    if (std::strcmp(argv[1], "window") == 0)
        lorvo::prepareHeap(); // as the program does
    const bool floor = std::strcmp(argv[1], "floor") == 0;
    const QString folder = QString::fromLocal8Bit(argv[2]);

    if (floor) {
        QApplication app(argc, argv);
        lorvo::bench::rawRead(folder + QStringLiteral("/Main.scl"));
        QWidget window;
        window.resize(630, 446);
        PaintProbe probe([] { return true; }, [] { return 0; }, endNow);
        window.installEventFilter(&probe);
        window.show();
        return QApplication::exec();
    }

    // What the program's main() does, with the catalogue folder given here.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(lorvo::kAppTitle));
    QApplication::setApplicationDisplayName(QString::fromLatin1(lorvo::kAppTitle));
    QApplication::setStartDragDistance(lorvo::TitleListView::kDragThreshold);
    lorvo::bench::SilentDialogs dialogs;
    lorvo::TfrmMain window(folder, dialogs, [] { return QDate::currentDate(); });
    const lorvo::SoftwareListModel* model = window.softwareModel();
    auto rows = [model] { return model->rowCount(); };
    // The list counts once its category has been listed, however many rows that gave.
    bool listed = window.selectedCategory().has_value();
    QObject::connect(&window, &lorvo::TfrmMain::categoryChosen, [&listed] { listed = true; });
    PaintProbe listProbe([&listed] { return listed; }, rows, endNow);
    lorvo::bench::paintedPart(window.softwareList())->installEventFilter(&listProbe);
    PaintProbe windowProbe([] { return true; }, rows, [] {});
    window.installEventFilter(&windowProbe);
    window.show();
    return QApplication::exec();
}
