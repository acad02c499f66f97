// The JPEG loader on arbitrary bytes, at the two sizes the program shows
// pictures at (the details panel and a full screen).
//
// Properties: nothing crashes or exits; a decode either gives a picture or a
// message, never both; a picture has the size that its DCT scale makes of the
// size the file declares, and that scale is within 1/8 to 8/8.
#include "fuzz/fuzzsupport.h"
#include "readers/jpegloader.h"

using namespace lorvo;
using lorvo::fuzz::bytesOf;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bool fullScreen = size % 2;
    const QSize box = fullScreen ? QSize(1920, 1080) : QSize(320, 240);
    const LoadedPicture picture = decodeJpeg(bytesOf(data, size), box, fullScreen, QStringLiteral("fuzz.jpg"));
    FUZZ_CHECK(picture.ok() != !picture.error.isEmpty());
    FUZZ_CHECK(picture.ok() || picture.image.isNull());
    if (!picture.ok())
        return 0;
    FUZZ_CHECK(picture.scaleEighths >= 1 && picture.scaleEighths <= 8);
    const auto scaled = [&](int n) { return int((qint64(n) * picture.scaleEighths + 7) / 8); };
    FUZZ_CHECK(picture.image.width() == scaled(picture.naturalSize.width()));
    FUZZ_CHECK(picture.image.height() == scaled(picture.naturalSize.height()));
    FUZZ_CHECK(qint64(picture.naturalSize.width()) * picture.naturalSize.height() <= kMaxPicturePixels);
    return 0;
}
