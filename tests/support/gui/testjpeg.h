#pragma once
// JPEG files made by tests, written with libjpeg's compressor so no image
// plugin is needed.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

namespace lorvo::test {

enum class JpegKind { Rgb, Progressive, Gray, AdobeCmyk };

// Encodes `image` as a JPEG of the given kind (quality 90). Empty on failure.
QByteArray encodeJpeg(const QImage& image, JpegKind kind = JpegKind::Rgb);

// A picture of one colour, or split in a left and a right half.
QImage solidImage(int width, int height, QColor left, QColor right = QColor());

// Writes bytes to a file; false on failure.
bool writeFile(const QString& path, const QByteArray& bytes);

// Offset of the start-of-frame marker (0xFF 0xC0..0xCF except DHT/JPG/DAC),
// walking the marker segments; -1 when there is none.
qsizetype findStartOfFrame(const QByteArray& jpeg);

// Patches the dimensions the frame header declares.
void setDeclaredSize(QByteArray& jpeg, int width, int height);

// True when two colours differ by at most `tolerance` in each channel.
bool closeTo(QRgb a, QColor b, int tolerance = 24);

} // namespace lorvo::test
