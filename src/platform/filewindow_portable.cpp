// Systems where the passes read in chunks: no views are mapped.
#include "platform/filewindow.h"

namespace lorvo {

FileWindow::~FileWindow() = default;

bool FileWindow::supported()
{
    return false;
}

void FileWindow::unmap() {}

bool FileWindow::map(QFile&, qint64, qint64)
{
    return false;
}

bool readMapped(const std::function<void()>& read)
{
    read();
    return true;
}

} // namespace lorvo
