#include "readers/jpegloader.h"

#include "core/catalogue/fileread.h"

#include <QDir>
#include <QFile>

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE and size_t first

#include <jpeglib.h>
// After jpeglib.h: the warning codes.
#include <jerror.h>

namespace lorvo {

QSize fittedSize(QSize natural, QSize box, bool enlarge)
{
    if (natural.isEmpty() || box.isEmpty())
        return natural;
    if (!enlarge && natural.width() <= box.width() && natural.height() <= box.height())
        return natural;
    return natural.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

namespace {

// libjpeg's rounding of a scaled dimension: ceil(size * num / 8).
int scaledDimension(int size, int num)
{
    return int((qint64(size) * num + 7) / 8);
}

} // namespace

int coveringScaleEighths(QSize natural, QSize target)
{
    for (int num = 1; num < 8; ++num) {
        if (scaledDimension(natural.width(), num) >= target.width() &&
            scaledDimension(natural.height(), num) >= target.height())
            return num;
    }
    return 8;
}

namespace {

struct ErrorManager {
    jpeg_error_mgr pub; // first, so libjpeg's pointer to it is a pointer to us
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// The default handler prints and calls exit(); keep the message and jump back
// to the decoder instead.
[[noreturn]] void errorExit(j_common_ptr cinfo)
{
    auto* mgr = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, mgr->message);
    std::longjmp(mgr->jump, 1);
}

// Warnings that mean part of the picture is missing or garbled (a truncated or
// damaged file) end the decode: showing a half-grey picture as if it were fine
// would hide the damage. Harmless ones (stray bytes between markers) pass.
void emitMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return; // trace messages
    switch (cinfo->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_HUFF_BAD_CODE:
        errorExit(cinfo);
    default:
        ++cinfo->err->num_warnings;
        break;
    }
}

void silentOutput(j_common_ptr) {}

// CMYK and YCCK pictures come out as CMYK; Adobe writes them inverted.
void cmykToRgb(const uchar* in, QRgb* out, int width, bool inverted)
{
    for (int x = 0; x < width; ++x, in += 4) {
        int c = in[0], m = in[1], y = in[2], k = in[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[x] = qRgb(c * k / 255, m * k / 255, y * k / 255);
    }
}

struct Decompressor {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    Decompressor()
    {
        cinfo.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = errorExit;
        err.pub.emit_message = emitMessage;
        err.pub.output_message = silentOutput;
        err.message[0] = '\0';
        jpeg_create_decompress(&cinfo);
    }
    ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
};

QString pictureMessage(const QString& name, const QString& description)
{
    return QStringLiteral("Cannot load picture \"%1\". %2").arg(QDir::toNativeSeparators(name), description);
}

// The part of the decode that libjpeg may leave by longjmp. It owns nothing
// with a destructor that a jump could skip: the image and the row buffer live
// in the caller.
bool runDecode(Decompressor& d, QByteArrayView data, QSize box, bool enlarge, LoadedPicture& out, QString& refusal,
               QByteArray& rowBuffer)
{
    jpeg_decompress_struct& cinfo = d.cinfo;
    if (setjmp(d.err.jump))
        return false;

    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    out.naturalSize = QSize(int(cinfo.image_width), int(cinfo.image_height));

    if (qint64(cinfo.image_width) * qint64(cinfo.image_height) > kMaxPicturePixels) {
        refusal = QStringLiteral("The picture declares %1 x %2 pixels, more than this program shows.")
                      .arg(cinfo.image_width)
                      .arg(cinfo.image_height);
        return false;
    }
    // Progressive pictures keep every coefficient in memory; bound it so a
    // hostile file runs into an error rather than into the swap.
    cinfo.mem->max_memory_to_use = 1024L * 1024L * 1024L;

    bool cmyk = false;
    switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
#ifdef JCS_EXTENSIONS
        cinfo.out_color_space = JCS_EXT_BGRX; // QImage::Format_RGB32 on little-endian machines
        if (QSysInfo::ByteOrder == QSysInfo::BigEndian)
            cinfo.out_color_space = JCS_EXT_XRGB;
#else
        cinfo.out_color_space = JCS_RGB;
#endif
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        cinfo.out_color_space = JCS_CMYK;
        cmyk = true;
        break;
    default:
        refusal = QStringLiteral("The picture uses a colour space this program cannot show.");
        return false;
    }

    const QSize target = box.isValid() ? fittedSize(out.naturalSize, box, enlarge) : out.naturalSize;
    out.scaleEighths = coveringScaleEighths(out.naturalSize, target);
    cinfo.scale_num = unsigned(out.scaleEighths);
    cinfo.scale_denom = 8;
    cinfo.dct_method = JDCT_ISLOW;
    // A reduced picture is smooth-scaled again for the screen; the cheap
    // chroma upsampling loses nothing visible there.
    if (out.scaleEighths < 8)
        cinfo.do_fancy_upsampling = FALSE;
    jpeg_calc_output_dimensions(&cinfo);

    out.image = QImage(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGB32);
    if (out.image.isNull()) {
        refusal = QStringLiteral("Not enough memory for a picture of %1 x %2 pixels.")
                      .arg(cinfo.output_width)
                      .arg(cinfo.output_height);
        return false;
    }

    jpeg_start_decompress(&cinfo);
    const bool direct = !cmyk && cinfo.output_components == 4;
    if (!direct)
        rowBuffer.resize(qsizetype(cinfo.output_width) * cinfo.output_components);
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = int(cinfo.output_scanline);
        auto* line = reinterpret_cast<QRgb*>(out.image.scanLine(y));
        JSAMPROW row = direct ? reinterpret_cast<JSAMPROW>(line) : reinterpret_cast<JSAMPROW>(rowBuffer.data());
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (direct)
            continue;
        const auto* in = reinterpret_cast<const uchar*>(rowBuffer.constData());
        if (cmyk) {
            cmykToRgb(in, line, int(cinfo.output_width), cinfo.saw_Adobe_marker);
        } else { // plain RGB output of a libjpeg without extended colour spaces
            for (JDIMENSION x = 0; x < cinfo.output_width; ++x, in += 3)
                line[x] = qRgb(in[0], in[1], in[2]);
        }
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

} // namespace

LoadedPicture decodeJpeg(QByteArrayView data, QSize box, bool enlarge, const QString& name)
{
    LoadedPicture out;
    if (data.isEmpty()) {
        out.error = pictureMessage(name, QStringLiteral("The file is empty."));
        return out;
    }
    Decompressor d;
    QString refusal;
    QByteArray rowBuffer;
    if (!runDecode(d, data, box, enlarge, out, refusal, rowBuffer)) {
        out.image = QImage();
        out.error = pictureMessage(name, refusal.isEmpty() ? QString::fromLocal8Bit(d.err.message) : refusal);
    }
    return out;
}

LoadedPicture loadJpegFile(const QString& path, QSize box, bool enlarge)
{
    LoadedPicture out;
    WholeFile file;
    try {
        file = readWholeFile(path, kMaxPictureFileBytes, Oversize::Refuse);
    } catch (const FileError& e) {
        out.error = e.message();
        return out;
    }
    if (file.oversize) {
        out.error = pictureMessage(path, QStringLiteral("The file is too large for a picture."));
        return out;
    }
    return decodeJpeg(file.bytes, box, enlarge, path);
}

} // namespace lorvo
