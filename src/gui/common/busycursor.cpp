/*
 * Ties each push of Qt's override cursor to one pop at scope end.
 */
#include "gui/common/busycursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace lorvo {

BusyCursor::BusyCursor()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

} // namespace lorvo
