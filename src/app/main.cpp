#include "app/commandline.h"
#include "gui/cds/cdjournal.h"
#include "gui/common/dialogs.h"
#include "gui/common/titlelistview.h"
#include "gui/main/appicon.h"
#include "gui/main/mainwindow.h"
#include "gui/main/session.h"
#include "gui/savedcd/savedcdcommands.h"
#include "platform/largememory.h"
#include "platform/system.h"
#include "version/version.h"

#include <QApplication>
#include <QDate>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {

// While the toolkit starts, its messages are held back. When it cannot reach
// the display it ends the program through a fatal message whose advice
// (reinstall) is wrong here; the user reads one line that says what happened
// and what to do instead, and the program ends with a failure code, not an
// abort. Once the toolkit is up, what was held is printed as it would have been.
class StartupMessages {
public:
    StartupMessages() : m_previous(qInstallMessageHandler(&StartupMessages::hold)) { s_self = this; }
    ~StartupMessages() { release(); }
    StartupMessages(const StartupMessages&) = delete;
    StartupMessages& operator=(const StartupMessages&) = delete;

    void release()
    {
        if (s_self != this)
            return;
        qInstallMessageHandler(m_previous);
        s_self = nullptr;
        for (const QString& line : std::as_const(m_held))
            std::fprintf(stderr, "%s\n", qPrintable(line));
        m_held.clear();
    }

private:
    static void hold(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type != QtFatalMsg) {
            s_self->m_held << qFormatLogMessage(type, context, message);
            return;
        }
        const QByteArray x11 = qgetenv("DISPLAY");
        const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
        const QByteArray where = !wayland.isEmpty() ? "the Wayland display \"" + wayland + '"'
                                 : !x11.isEmpty()   ? "the display \"" + x11 + '"'
                                                    : QByteArray("a display");
        std::fprintf(stderr,
                     "lorvo-client: cannot open the window on %s; start it in a desktop session, or without "
                     "a screen as: xvfb-run -a lorvo-client\n",
                     where.constData());
        std::fflush(stderr);
        // Nothing is open or unsaved yet: end here, before the toolkit aborts.
        std::_Exit(1);
    }

    static inline StartupMessages* s_self = nullptr;
    QtMessageHandler m_previous;
    QStringList m_held;
};

// Help and Version print and end well; a mistake ends with a failure code.
int answer(const lorvo::CommandLine& line)
{
    const QByteArray text = line.text.toLocal8Bit();
    const bool failed = line.request == lorvo::CommandLine::Request::Error;
    std::FILE* out = failed ? stderr : stdout;
    std::fwrite(text.constData(), 1, size_t(text.size()), out);
    std::fflush(out);
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char* argv[])
{
    lorvo::prepareHeap();
    QCoreApplication::setApplicationName(QString::fromLatin1(lorvo::kAppTitle));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(lorvo::kVersion));

    // Help, version and mistakes on the command line need no display: they are
    // answered before the window toolkit starts.
    {
        QCoreApplication probe(argc, argv);
        const lorvo::CommandLine early =
            lorvo::parseCommandLine(QCoreApplication::arguments(), lorvo::ToolkitOptions::Present);
        if (early.request != lorvo::CommandLine::Request::Run)
            return answer(early);
    }
    // Without any display the toolkit would abort with its own message.
    if (lorvo::noDisplayNamed(argc, argv)) {
        std::fputs("lorvo-client: no display to open the window on.\n"
                   "Start it in a desktop session, or without a screen as: xvfb-run -a lorvo-client\n",
                   stderr);
        return 1;
    }

    StartupMessages startup;
    QApplication app(argc, argv);
    startup.release();
    QApplication::setApplicationDisplayName(QString::fromLatin1(lorvo::kAppTitle));
    QApplication::setDesktopFileName(QString::fromLatin1(lorvo::kDesktopFileName));
    QApplication::setWindowIcon(lorvo::applicationIcon());
    // Drags between the program's lists start after 5 pixels, wherever they begin.
    QApplication::setStartDragDistance(lorvo::TitleListView::kDragThreshold);

    const lorvo::CommandLine line =
        lorvo::parseCommandLine(QCoreApplication::arguments(), lorvo::ToolkitOptions::Removed);
    if (line.request != lorvo::CommandLine::Request::Run)
        return answer(line);

    // The catalogue lies beside the program unless the command line names another folder.
    const QString catalogue =
        line.catalogueFolder.isEmpty() ? QCoreApplication::applicationDirPath() : line.catalogueFolder;
    lorvo::RealDialogs dialogs;
    lorvo::TfrmMain window(catalogue, dialogs, [] { return QDate::currentDate(); });
    lorvo::CDJournal journal(*window.cdSet(), lorvo::CDJournal::defaultFolder());
    window.show();
    // Once the window is up, so that its messages have it to stand on.
    QTimer::singleShot(0, &window, [&] { lorvo::startSession(window, journal, line.files); });
    const int code = QApplication::exec();
    lorvo::endSession(journal);
    return code;
}
