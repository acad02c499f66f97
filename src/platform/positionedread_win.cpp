// Windows: ReadFile with an offset in an OVERLAPPED block reads there from a
// synchronous handle without depending on the handle's shared position.
#include "platform/positionedread.h"

#include <QFile>
#include <QString>
#include <algorithm>
#include <io.h>
#include <windows.h>

namespace lorvo {

qint64 readAt(QFile& file, qint64 offset, char* into, qint64 bytes, QString& error)
{
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
    OVERLAPPED at{};
    at.Offset = DWORD(quint64(offset) & 0xFFFFFFFFu);
    at.OffsetHigh = DWORD(quint64(offset) >> 32);
    DWORD got = 0;
    const DWORD want = DWORD(std::min<qint64>(bytes, 1 << 30));
    if (ReadFile(handle, into, want, &got, &at))
        return qint64(got);
    const DWORD code = GetLastError();
    if (code == ERROR_HANDLE_EOF)
        return 0;
    error = qt_error_string(int(code));
    return -1;
}

} // namespace lorvo
