#include "core/catalogue/filewrite.h"

#include <QSaveFile>

namespace lorvo {

std::optional<QString> writeAll(QIODevice& device, QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qint64 n = device.write(bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return device.errorString().isEmpty() ? QStringLiteral("Write error") : device.errorString();
        done += qsizetype(n);
    }
    return std::nullopt;
}

std::optional<QString> replaceFile(const QString& path, const std::function<std::optional<QString>(QIODevice&)>& fill)
{
    // Unbuffered, so that every write reports its own failure: a failure in a
    // buffered last flush is not reported by commit(), which would then put a
    // cut-off file in place of the old one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    if (std::optional<QString> error = fill(file)) {
        file.cancelWriting();
        return error;
    }
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace lorvo
