#pragma once
// Writing files, for every writer of the program (saved CDs, the journal):
// a file is replaced whole or not at all.
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <optional>

class QIODevice;

namespace lorvo {

// Writes all of `bytes`, each write checked; why it failed, with the device's
// description where it gives one.
std::optional<QString> writeAll(QIODevice& device, QByteArrayView bytes);

// Replaces the file at `path` through a temporary file beside it: `fill`
// writes the new content into the (unbuffered) device and says why it failed.
// Every write, the flush and the commit are checked, so a cut file never
// takes the place of a whole one; on failure the file that was there stays
// as it was and the reason is returned.
std::optional<QString> replaceFile(const QString& path, const std::function<std::optional<QString>(QIODevice&)>& fill);

} // namespace lorvo
