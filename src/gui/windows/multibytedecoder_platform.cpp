// The system's code page converter: iconv where the C library has it, the
// code page functions on Windows, none elsewhere.
#include "gui/windows/multibytedecoder.h"

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#elif defined(LORVO_HAVE_ICONV)
#include <QSysInfo>
#include <algorithm>
#include <iconv.h>
#endif

namespace lorvo {

#if defined(_WIN32)

namespace {

// Converts one character per call through the Windows code page functions. The object holds only
// the code page number, so there is no state to reset between calls.
class WindowsDecoder final : public MultiByteDecoder {
public:
    explicit WindowsDecoder(UINT codePage) : m_codePage(codePage) {}

    QString decode(QByteArrayView bytes) override
    {
        // A character in a double-byte code page takes one or two bytes, so any other length gives
        // an empty string.
        if (bytes.isEmpty() || bytes.size() > 2)
            return {};
        wchar_t out[4];
        // MB_ERR_INVALID_CHARS makes the call fail with 0 on bytes that form no character. Without
        // it they could come back as a substitute character and look decoded.
        const int n = MultiByteToWideChar(m_codePage, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()), out, 4);
        if (n <= 0)
            return {};
        return QString::fromWCharArray(out, n);
    }

private:
    UINT m_codePage;
};

} // namespace

std::unique_ptr<MultiByteDecoder> openPlatformDecoder(int codePage)
{
    // Null when the number is no double-byte code page, or when this Windows does not have it
    // installed.
    if (!isDoubleByteCodePage(codePage) || !IsValidCodePage(UINT(codePage)))
        return nullptr;
    return std::make_unique<WindowsDecoder>(UINT(codePage));
}

#elif defined(LORVO_HAVE_ICONV)

namespace {

// The names the C library knows each code page by, the closest first.
const char* const* iconvNames(int codePage)
{
    // Each list ends in nullptr, which is what stops the loop in openPlatformDecoder.
    static const char* const k932[] = {"CP932", "SHIFT_JIS", nullptr};
    static const char* const k936[] = {"CP936", "GBK", nullptr};
    static const char* const k949[] = {"CP949", "UHC", nullptr};
    static const char* const k950[] = {"CP950", "BIG5", nullptr};
    static const char* const k1361[] = {"CP1361", "JOHAB", nullptr};
    switch (codePage) {
    case 932:
        return k932;
    case 936:
        return k936;
    case 949:
        return k949;
    case 950:
        return k950;
    case 1361:
        return k1361;
    default:
        return nullptr;
    }
}

// Owns the iconv descriptor and closes it once, which is why copying is deleted: a copy would
// close the same descriptor again.
class IconvDecoder final : public MultiByteDecoder {
public:
    explicit IconvDecoder(iconv_t cd) : m_cd(cd) {}
    ~IconvDecoder() override { iconv_close(m_cd); }
    IconvDecoder(const IconvDecoder&) = delete;
    IconvDecoder& operator=(const IconvDecoder&) = delete;

    QString decode(QByteArrayView bytes) override
    {
        if (bytes.isEmpty() || bytes.size() > 2)
            return {};
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr); // a fresh state for each character
        // iconv wants a pointer to writable input, so the bytes are copied first; the length check
        // above keeps them within the two places.
        char in[2];
        std::copy(bytes.begin(), bytes.end(), in);
        char32_t out[4];
        char* inp = in;
        size_t inLeft = size_t(bytes.size());
        char* outp = reinterpret_cast<char*>(out);
        size_t outLeft = sizeof out;
        // A lead byte without its second byte is an error to iconv, so half a character gives an
        // empty string.
        if (iconv(m_cd, &inp, &inLeft, &outp, &outLeft) == size_t(-1) || inLeft != 0)
            return {};
        // outLeft drops by 4 for each character written: from 16 to 12 leaves (16 - 12) / 4 = 1.
        const auto count = qsizetype((sizeof out - outLeft) / sizeof(char32_t));
        return QString::fromUcs4(out, count);
    }

private:
    iconv_t m_cd;
};

} // namespace

std::unique_ptr<MultiByteDecoder> openPlatformDecoder(int codePage)
{
    const char* const* names = iconvNames(codePage);
    if (!names)
        return nullptr;
    // UCS-4 in the machine's byte order, whatever the C library takes as its default.
    const char* wide = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-32LE" : "UTF-32BE";
    // The first name iconv_open accepts wins, and the decoder takes over the descriptor. Null when
    // it accepts none.
    for (; *names; ++names) {
        const iconv_t cd = iconv_open(wide, *names);
        if (cd != iconv_t(-1))
            return std::make_unique<IconvDecoder>(cd);
    }
    return nullptr;
}

#else

std::unique_ptr<MultiByteDecoder> openPlatformDecoder(int)
{
    return nullptr;
}

#endif

} // namespace lorvo
