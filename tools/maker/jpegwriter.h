#pragma once
// JPEG encoding through libjpeg's compressor, with an error manager that turns
// libjpeg's errors into exceptions instead of letting it call exit().
#include <QByteArray>
#include <QImage>
#include <QString>

namespace lorvo::maker {

// Encodes the image as a baseline RGB JPEG. fileName only names the file in
// the FileError that a libjpeg failure throws (its message is libjpeg's own).
QByteArray encodeJpeg(const QImage& image, int quality, const QString& fileName);

} // namespace lorvo::maker
