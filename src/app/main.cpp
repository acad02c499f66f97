#include "app/commandline.h"
#include "core/text/largememory.h"
#include "gui/common/dialogs.h"
#include "gui/common/titlelistview.h"
#include "gui/main/desktopintegration.h"
#include "gui/main/mainwindow.h"

#include <QApplication>
#include <QDate>
#include <QTimer>
#include <cstdio>

namespace {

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

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
// Without any display the toolkit would abort with its own message.
bool noDisplay(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "-platform" || arg == "--platform" || arg.startsWith("-platform=") || arg.startsWith("--platform="))
            return false;
    }
    return true;
}
#endif

} // namespace

int main(int argc, char* argv[])
{
    lorvo::keepFreedMemoryForReuse();
    QCoreApplication::setApplicationName(QString::fromLatin1(lorvo::kAppTitle));
    QCoreApplication::setApplicationVersion(QStringLiteral(LORVO_VERSION));

    // Help, version and mistakes on the command line need no display: they are
    // answered before the window toolkit starts.
    {
        QCoreApplication probe(argc, argv);
        const lorvo::CommandLine early =
            lorvo::parseCommandLine(QCoreApplication::arguments(), lorvo::ToolkitOptions::Present);
        if (early.request != lorvo::CommandLine::Request::Run)
            return answer(early);
    }
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (noDisplay(argc, argv)) {
        std::fputs("lorvo-client: no display to open the window on.\n"
                   "Start it in a desktop session, or without a screen as: xvfb-run -a lorvo-client\n",
                   stderr);
        return 1;
    }
#endif

    QApplication app(argc, argv);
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
    window.show();
    // Once the window is up, so that its messages have it to stand on.
    if (!line.files.isEmpty())
        QTimer::singleShot(0, &window, [&window, &line] { lorvo::openStartFiles(window, line.files); });
    return QApplication::exec();
}
