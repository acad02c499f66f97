#include "gui/common/dialogs.h"
#include "gui/main/mainwindow.h"
#include "gui/common/titlelistview.h"

#include <QApplication>
#include <QDate>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(lorvo::kAppTitle));
    QApplication::setApplicationDisplayName(QString::fromLatin1(lorvo::kAppTitle));
    QApplication::setApplicationVersion(QStringLiteral(LORVO_VERSION));
    // Drags between the program's lists start after 5 pixels, wherever they begin.
    QApplication::setStartDragDistance(lorvo::TitleListView::kDragThreshold);

    // The catalogue lies beside the program.
    lorvo::RealDialogs dialogs;
    lorvo::TfrmMain window(QCoreApplication::applicationDirPath(), dialogs, [] { return QDate::currentDate(); });
    window.show();
    return QApplication::exec();
}
