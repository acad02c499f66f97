// POSIX systems: pread reads at an offset and leaves the file position alone.
#include "platform/positionedread.h"

#include <QFile>
#include <QString>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace lorvo {

qint64 readAt(QFile& file, qint64 offset, char* into, qint64 bytes, QString& error)
{
    for (;;) {
        const ssize_t got = ::pread(file.handle(), into, size_t(bytes), off_t(offset));
        if (got >= 0)
            return qint64(got);
        if (errno == EINTR)
            continue;
        error = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
}

} // namespace lorvo
