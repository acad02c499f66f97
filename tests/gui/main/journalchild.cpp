// The program as tst_journalrecovery starts it, as a child process that can be
// killed at any moment: the real main window, journal and session start and
// end, with scripted answers to its questions. Edits come as lines on the
// standard input; each is answered with one line on the standard output.
//
//   journalchild --catalogue DIR --journals DIR [--answer yes|no]
//
//   add ROW...          selects those rows of the software list and adds them
//   tab N               makes CD N (0..2) current
//   label TEXT | client TEXT | capacity N   types into the field
//   tree                switches to the tree view
//   dir NAME            Create Directory, answering NAME
//   undo                takes the current CD's last edit back
//   pause MS            each journal write stops halfway for MS
//   state               the CDs as the journal would hold them (hex, one line)
//   dialogs             the boxes shown so far: "kind|text" joined by "\x1f" (hex)
//   quit                the window closes after its question, answered Yes
#include "gui/cds/cdjournal.h"
#include "gui/cds/cdsetwidget.h"
#include "gui/common/titlelistview.h"
#include "gui/main/mainwindow.h"
#include "gui/main/session.h"
#include "tests/support/gui/scripteddialogs.h"

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUndoStack>
#include <cstdio>
#include <unistd.h>

using namespace lorvo;

namespace {

QByteArray journalState(const CDJournal& journal)
{
    Journal snapshot = journal.snapshot();
    snapshot.written = QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    return journalBytes(snapshot);
}

void answer(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void typeInto(TfrmMain& window, const char* name, const QString& text)
{
    auto* edit = window.findChild<QLineEdit*>(QLatin1String(name));
    if (!edit)
        qFatal("no %s", name);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// The restore question gets the answer of the command line; the exit
// question is answered Yes only once "quit" was asked for.
class ChildDialogs : public test::ScriptedDialogs {
public:
    bool restore = false;
    bool quitting = false;
    bool confirm(QWidget* parent, const QString& text) override
    {
        queueConfirm(text == QLatin1String("Are you sure to exit?") ? quitting : restore);
        return ScriptedDialogs::confirm(parent, text);
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption catalogue(QStringLiteral("catalogue"), QString(), QStringLiteral("dir"));
    const QCommandLineOption journals(QStringLiteral("journals"), QString(), QStringLiteral("dir"));
    const QCommandLineOption reply(QStringLiteral("answer"), QString(), QStringLiteral("yes|no"), QStringLiteral("no"));
    parser.addOptions({catalogue, journals, reply});
    parser.process(app);

    ChildDialogs dialogs;
    dialogs.restore = parser.value(reply) == QLatin1String("yes");
    TfrmMain window(parser.value(catalogue), dialogs, [] { return QDate(2026, 12, 17); });
    CDJournal journal(*window.cdSet(), parser.value(journals));
    window.show();
    startSession(window, journal, {});
    answer("ready");

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &window, [&] {
        char buffer[4096];
        if (!std::fgets(buffer, sizeof buffer, stdin)) {
            input.setEnabled(false);
            return;
        }
        const QString line = QString::fromUtf8(buffer).trimmed();
        const QString command = line.section(QLatin1Char(' '), 0, 0);
        const QString rest = line.section(QLatin1Char(' '), 1);
        if (command == QLatin1String("add")) {
            QAbstractItemView* list = window.softwareList();
            list->selectionModel()->clearSelection();
            for (const QString& row : rest.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                list->selectionModel()->select(list->model()->index(row.toInt(), 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
            }
            window.addSelectedTitles();
        } else if (command == QLatin1String("tab")) {
            window.cdSet()->setCurrentIndex(rest.toInt());
        } else if (command == QLatin1String("label")) {
            typeInto(window, "efLabel", rest);
        } else if (command == QLatin1String("client")) {
            typeInto(window, "efClient", rest);
        } else if (command == QLatin1String("capacity")) {
            typeInto(window, "efCapacity", rest);
        } else if (command == QLatin1String("tree")) {
            window.cdSet()->setViewMode(ViewMode::Tree);
        } else if (command == QLatin1String("dir")) {
            dialogs.queueInput(rest);
            window.cdSet()->createDirectory();
        } else if (command == QLatin1String("undo")) {
            window.cdSet()->historyOf(window.cdSet()->currentIndex())->undo();
        } else if (command == QLatin1String("pause")) {
            CDJournal::setWritePauseForTests(rest.toInt());
        } else if (command == QLatin1String("state")) {
            answer(journalState(journal).toHex());
            return;
        } else if (command == QLatin1String("dialogs")) {
            QStringList shown;
            for (const test::DialogCall& call : dialogs.calls())
                shown << call.kind + QLatin1Char('|') + call.text;
            answer(shown.join(QChar(0x1f)).toUtf8().toHex());
            return;
        } else if (command == QLatin1String("quit")) {
            dialogs.quitting = true;
            window.close();
        }
        answer("ok");
    });
    const int code = QApplication::exec();
    endSession(journal);
    return code;
}
