#include "readers/multibytedecoder.h"

#include <QStringDecoder>
#include <array>

namespace lorvo {

namespace {

// Each double-byte code page with the names Qt knows it by when it is built
// with ICU, and those the system's converter (iconv) knows it by; the closest first.
struct DoubleBytePage {
    int number;
    std::array<const char*, 2> qtNames;
    std::array<const char*, 2> systemNames;
};

constexpr DoubleBytePage kPages[] = {
    {932, {"windows-932", "Shift_JIS"}, {"CP932", "SHIFT_JIS"}}, {936, {"windows-936", "GBK"}, {"CP936", "GBK"}},
    {949, {"windows-949", "cp949"}, {"CP949", "UHC"}},           {950, {"windows-950", "Big5"}, {"CP950", "BIG5"}},
    {1361, {"ibm-1361", "johab"}, {"CP1361", "JOHAB"}},
};

const DoubleBytePage* pageOf(int codePage)
{
    for (const DoubleBytePage& p : kPages) {
        if (p.number == codePage)
            return &p;
    }
    return nullptr;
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
    return pageOf(codePage) != nullptr;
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

std::unique_ptr<MultiByteDecoder> openSystemDecoder(int codePage)
{
    const DoubleBytePage* page = pageOf(codePage);
    return page ? openPlatformDecoder(codePage, page->systemNames) : nullptr;
}

std::unique_ptr<MultiByteDecoder> openMultiByteDecoder(int codePage)
{
    const DoubleBytePage* page = pageOf(codePage);
    if (!page)
        return nullptr;
    for (const char* name : page->qtNames) {
        auto decoder = std::make_unique<QtDecoder>(name);
        if (decoder->isValid())
            return decoder;
    }
    return openSystemDecoder(codePage);
}

} // namespace lorvo
