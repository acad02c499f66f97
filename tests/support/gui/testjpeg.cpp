/*
 * Encodes test pictures with libjpeg into memory and edits the bytes of the result. encodeJpeg()
 * converts the picture to 32-bit pixels, lets compress() feed them to libjpeg row by row and
 * copies the finished buffer into a QByteArray. A libjpeg error during compression jumps back into
 * compress(), so the caller gets an empty array and the process goes on. setDeclaredSize() uses
 * findStartOfFrame() to reach the size fields and leaves the picture data as it is.
 */
#include "tests/support/gui/testjpeg.h"

#include <QFile>
#include <QPainter>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

namespace lorvo::test {

namespace {

// pub must stay the first member: libjpeg holds just its address, and onError() casts that address
// back to Err to reach the jump buffer.
struct Err {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void onError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<Err*>(cinfo->err)->jump, 1);
}

// Owned by encodeJpeg(), outside the function that calls setjmp, so its destructor releases
// everything after a jump as well as after success.
struct Compressor {
    jpeg_compress_struct cinfo{};
    Err err{};
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    std::vector<unsigned char> row;
    Compressor()
    {
        cinfo.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = onError;
        jpeg_create_compress(&cinfo);
    }
    ~Compressor()
    {
        jpeg_destroy_compress(&cinfo);
        // jpeg_mem_dest allocates this buffer with malloc and leaves it to the caller; free
        // accepts null when nothing was allocated.
        std::free(out);
    }
};

bool compress(Compressor& c, const QImage& rgb, JpegKind kind)
{
    if (setjmp(c.err.jump))
        return false;
    jpeg_compress_struct& cinfo = c.cinfo;
    jpeg_mem_dest(&cinfo, &c.out, &c.outSize);
    cinfo.image_width = JDIMENSION(rgb.width());
    cinfo.image_height = JDIMENSION(rgb.height());
    switch (kind) {
    case JpegKind::Gray:
        cinfo.input_components = 1;
        cinfo.in_color_space = JCS_GRAYSCALE;
        break;
    case JpegKind::AdobeCmyk:
        cinfo.input_components = 4;
        cinfo.in_color_space = JCS_CMYK;
        break;
    default:
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        break;
    }
    // Reads in_color_space, so the switch above has to come first; quality and progression then
    // adjust these defaults.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    if (kind == JpegKind::Progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(int(cinfo.next_scanline)));
        unsigned char* p = c.row.data();
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb px = line[x];
            switch (kind) {
            case JpegKind::Gray:
                *p++ = uchar(qGray(px));
                break;
            case JpegKind::AdobeCmyk: {
                // Adobe stores CMYK inverted: 255 means no ink.
                const int k = qMax(qRed(px), qMax(qGreen(px), qBlue(px)));
                // For red 200, green 100, blue 50, k is 200 and the bytes are 255, 128, 64, 200;
                // green is 255 - (255 * 100) / 200 = 128. Black has k 0 and skips the division.
                const auto ink = [k](int v) { return k == 0 ? 0 : 255 - (255 * (k - v)) / k; };
                *p++ = uchar(ink(qRed(px)));
                *p++ = uchar(ink(qGreen(px)));
                *p++ = uchar(ink(qBlue(px)));
                *p++ = uchar(k);
                break;
            }
            default:
                *p++ = uchar(qRed(px));
                *p++ = uchar(qGreen(px));
                *p++ = uchar(qBlue(px));
                break;
            }
        }
        JSAMPROW r = c.row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

} // namespace

QByteArray encodeJpeg(const QImage& image, JpegKind kind)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    Compressor c;
    c.row.resize(size_t(rgb.width()) * 4);
    if (!compress(c, rgb, kind))
        return {};
    return QByteArray(reinterpret_cast<const char*>(c.out), qsizetype(c.outSize));
}

QImage solidImage(int width, int height, QColor left, QColor right)
{
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(left);
    if (right.isValid()) {
        QPainter p(&img);
        // The right part takes the odd column: width 5 gives 2 columns left and 3 right.
        p.fillRect(QRect(width / 2, 0, width - width / 2, height), right);
    }
    return img;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

qsizetype findStartOfFrame(const QByteArray& jpeg)
{
    qsizetype i = 2; // after SOI
    while (i + 4 <= jpeg.size()) {
        if (uchar(jpeg[i]) != 0xFF)
            return -1;
        const uchar marker = uchar(jpeg[i + 1]);
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return i;
        if (marker == 0xDA)
            return -1; // scan data before any frame header
        // The length counts its own two bytes but not the marker. A segment at offset 2 with
        // length 16 puts the next marker at 2 + 2 + 16 = 20.
        const int length = (uchar(jpeg[i + 2]) << 8) | uchar(jpeg[i + 3]);
        i += 2 + length;
    }
    return -1;
}

void setDeclaredSize(QByteArray& jpeg, int width, int height)
{
    const qsizetype sof = findStartOfFrame(jpeg);
    if (sof < 0)
        return;
    // FF Cn, length(2), precision(1), height(2), width(2)
    jpeg[sof + 5] = char(height >> 8);
    // High byte first: a height of 300 is 0x012C and is stored as 01 2C.
    jpeg[sof + 6] = char(height & 0xFF);
    jpeg[sof + 7] = char(width >> 8);
    jpeg[sof + 8] = char(width & 0xFF);
}

bool closeTo(QRgb a, QColor b, int tolerance)
{
    return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance &&
           qAbs(qBlue(a) - b.blue()) <= tolerance;
}

} // namespace lorvo::test
