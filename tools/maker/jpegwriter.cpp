/*
 * Compresses an image to JPEG bytes in memory with libjpeg. encodeJpeg() converts the picture to
 * packed RGB and owns the objects that have destructors; compress() feeds the rows to the library,
 * and the destination callbacks move the fixed buffer's content into the QByteArray. A libjpeg
 * error jumps back to the setjmp in compress(), which returns false; encodeJpeg() then throws
 * FileError with the message that onError() saved before the jump.
 */
#include "tools/maker/jpegwriter.h"

#include "core/catalogue/fileerror.h"

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <new>

#include <jpeglib.h>
// jerror.h needs jpeglib.h first.
#include <jerror.h>

namespace lorvo::maker {
namespace {

// pub must stay the first member: libjpeg knows only that part, and the callbacks cast its address
// back to the whole struct. The same holds for Destination.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Collects the compressed bytes in a QByteArray through a fixed buffer.
struct Destination {
    jpeg_destination_mgr pub;
    QByteArray* bytes;
    JOCTET buffer[64 * 1024];
};

extern "C" void onError(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings would go to stderr; an encoder of our own images has nothing to say.
extern "C" void onMessage(j_common_ptr) {}

extern "C" void initDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = sizeof dest->buffer;
}

bool appendBytes(Destination* dest, size_t count)
{
    try {
        dest->bytes->append(reinterpret_cast<const char*>(dest->buffer), qsizetype(count));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

extern "C" boolean emptyBuffer(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    // libjpeg wants the whole buffer taken here, whatever free_in_buffer says at this moment.
    if (!appendBytes(dest, sizeof dest->buffer)) {
        // No exception may cross libjpeg's C frames: report through its own error path.
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    }
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = sizeof dest->buffer;
    return TRUE;
}

extern "C" void termDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    // Only the used part of the last buffer counts: with 60000 of 65536 bytes still free, 5536 are
    // appended.
    if (!appendBytes(dest, sizeof dest->buffer - dest->pub.free_in_buffer)) {
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    }
}

// Kept free of objects with destructors: longjmp returns here from inside
// libjpeg and must not skip any.
bool compress(const uchar* pixels, int width, int height, qsizetype stride, int quality, Destination* dest,
              ErrorManager* err)
{
    jpeg_compress_struct cinfo;
    cinfo.err = jpeg_std_error(&err->pub);
    err->pub.error_exit = onError;
    err->pub.output_message = onMessage;
    // Must come before jpeg_create_compress, which can itself fail and jump here.
    if (setjmp(err->jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    dest->pub.init_destination = initDestination;
    dest->pub.empty_output_buffer = emptyBuffer;
    dest->pub.term_destination = termDestination;
    cinfo.dest = &dest->pub;

    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Derives the file's colour space from in_color_space, so the input fields must be set before
    // it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // QImage pads rows to a multiple of four bytes, so rows are found by stride: 150 RGB
        // pixels take 450 bytes but lie 452 apart.
        JSAMPROW row = const_cast<JSAMPROW>(pixels + qsizetype(cinfo.next_scanline) * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

QByteArray encodeJpeg(const QImage& image, int quality, const QString& fileName)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    QByteArray bytes;
    auto dest = std::make_unique<Destination>();
    dest->bytes = &bytes;
    auto err = std::make_unique<ErrorManager>();
    err->message[0] = '\0';
    if (!compress(rgb.constBits(), rgb.width(), rgb.height(), rgb.bytesPerLine(), quality, dest.get(), err.get()))
        throw FileError(fileName, QString::fromLocal8Bit(err->message));
    return bytes;
}

} // namespace lorvo::maker
