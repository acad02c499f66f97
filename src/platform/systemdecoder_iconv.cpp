// Systems whose C library has iconv.
#include "platform/systemdecoder.h"

#include <QSysInfo>
#include <algorithm>
#include <iconv.h>

namespace lorvo {

namespace {

class IconvDecoder final : public MultiByteDecoder {
public:
    // Takes ownership of an open descriptor; the destructor closes it.
    explicit IconvDecoder(iconv_t cd) : m_cd(cd) {}
    ~IconvDecoder() override { iconv_close(m_cd); }
    // A copy would hold the same descriptor and close it a second time.
    IconvDecoder(const IconvDecoder&) = delete;
    IconvDecoder& operator=(const IconvDecoder&) = delete;

    QString decode(QByteArrayView bytes) override
    {
        if (bytes.isEmpty() || bytes.size() > 2)
            return {};
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr); // a fresh state for each character
        char in[2];
        std::copy(bytes.begin(), bytes.end(), in);
        // Room for four characters, 16 bytes. A longer result makes iconv fail, and the bytes then
        // count as no character.
        char32_t out[4];
        char* inp = in;
        size_t inLeft = size_t(bytes.size());
        char* outp = reinterpret_cast<char*>(out);
        size_t outLeft = sizeof out;
        // A lead byte without its trail byte fails here as an incomplete sequence, just as invalid
        // bytes do.
        if (iconv(m_cd, &inp, &inLeft, &outp, &outLeft) == size_t(-1) || inLeft != 0)
            return {};
        // One character written leaves outLeft at 12, so (16 - 12) / 4 = 1.
        const auto count = qsizetype((sizeof out - outLeft) / sizeof(char32_t));
        return QString::fromUcs4(out, count);
    }

private:
    iconv_t m_cd;
};

} // namespace

std::unique_ptr<MultiByteDecoder> openPlatformDecoder(int, std::span<const char* const> names)
{
    // UCS-4 in the machine's byte order, whatever the C library takes as its default.
    const char* wide = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-32LE" : "UTF-32BE";
    // The first name iconv knows wins, so the order of names decides which converter is used; the
    // page number plays no part.
    for (const char* name : names) {
        const iconv_t cd = iconv_open(wide, name);
        if (cd != iconv_t(-1))
            return std::make_unique<IconvDecoder>(cd);
    }
    return nullptr;
}

} // namespace lorvo
