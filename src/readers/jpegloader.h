#pragma once
// JPEG decoding through libjpeg, scaled in the decoder (DCT scaling) to the
// size the picture is shown at. Every failure comes back as a message; nothing
// here exits, throws or shows anything.
#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <QString>

namespace lorvo {

// Pictures declaring more pixels than this are refused before anything is
// allocated for them (a tiny file can declare 65500 x 65500).
inline constexpr qint64 kMaxPicturePixels = 100'000'000;
// Files larger than this are not read into memory.
inline constexpr qint64 kMaxPictureFileBytes = 256 * 1024 * 1024;

struct LoadedPicture {
    QImage image;         // null on failure
    QString error;        // empty on success
    QSize naturalSize;    // the size the file declares, when its header could be read
    int scaleEighths = 0; // the DCT scale used: image is about naturalSize * scaleEighths / 8
    bool ok() const { return error.isEmpty() && !image.isNull(); }
};

// The size a picture of `natural` size is shown at to fit `box` keeping its
// proportions: enlarged or reduced when `enlarge`, else only reduced.
QSize fittedSize(QSize natural, QSize box, bool enlarge);

// The smallest DCT scale n/8 (1..8) at which a picture of `natural` size still
// covers `target` in both directions, so no detail is lost to the later smooth
// scale; 8 when even the full size does not cover it.
int coveringScaleEighths(QSize natural, QSize target);

// Decodes a JPEG held in memory. The picture is decoded at the smallest DCT
// scale that still covers its fitted size in `box` (see fittedSize; an invalid
// box means full size). `name` names the picture in messages.
LoadedPicture decodeJpeg(QByteArrayView data, QSize box, bool enlarge, const QString& name);

// Reads and decodes a JPEG file. A missing or unreadable file gives a message
// with the file's name and the system's description.
LoadedPicture loadJpegFile(const QString& path, QSize box, bool enlarge);

} // namespace lorvo
