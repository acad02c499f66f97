#include "readers/multibytedecoder.h"

#include <QStringDecoder>

namespace lorvo {

namespace {

// The names Qt knows a code page by when it is built with ICU.
const char* const* qtNames(int codePage)
{
    static const char* const k932[] = {"windows-932", "Shift_JIS", nullptr};
    static const char* const k936[] = {"windows-936", "GBK", nullptr};
    static const char* const k949[] = {"windows-949", "cp949", nullptr};
    static const char* const k950[] = {"windows-950", "Big5", nullptr};
    static const char* const k1361[] = {"ibm-1361", "johab", nullptr};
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

class QtDecoder final : public MultiByteDecoder {
public:
    explicit QtDecoder(const char* name) : m_decoder(name, QStringConverter::Flag::Stateless) {}
    bool isValid() const { return m_decoder.isValid(); }

    QString decode(QByteArrayView bytes) override
    {
        m_decoder.resetState();
        QString text = m_decoder.decode(bytes);
        if (m_decoder.hasError() || text.contains(QChar::ReplacementCharacter))
            return {};
        return text;
    }

private:
    QStringDecoder m_decoder;
};

} // namespace

bool isDoubleByteCodePage(int codePage)
{
    return qtNames(codePage) != nullptr;
}

bool isLeadByte(int codePage, uchar b)
{
    switch (codePage) {
    case 932:
        return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950:
        return b >= 0x81 && b <= 0xFE;
    case 1361:
        return (b >= 0x84 && b <= 0xD3) || (b >= 0xD8 && b <= 0xDE) || (b >= 0xE0 && b <= 0xF9);
    default:
        return false;
    }
}

std::unique_ptr<MultiByteDecoder> openMultiByteDecoder(int codePage)
{
    const char* const* names = qtNames(codePage);
    if (!names)
        return nullptr;
    for (; *names; ++names) {
        auto decoder = std::make_unique<QtDecoder>(*names);
        if (decoder->isValid())
            return decoder;
    }
    return openPlatformDecoder(codePage);
}

} // namespace lorvo
