// Windows: the system's code page functions.
#include "platform/systemdecoder.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace lorvo {

namespace {

class WindowsDecoder final : public MultiByteDecoder {
public:
    explicit WindowsDecoder(UINT codePage) : m_codePage(codePage) {}

    QString decode(QByteArrayView bytes) override
    {
        if (bytes.isEmpty() || bytes.size() > 2)
            return {};
        wchar_t out[4];
        // Without MB_ERR_INVALID_CHARS, bad bytes would come back as a substitute character
        // instead of a failure. Because the length is passed explicitly, n counts no terminating
        // null.
        const int n = MultiByteToWideChar(m_codePage, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()), out, 4);
        if (n <= 0)
            return {};
        return QString::fromWCharArray(out, n);
    }

private:
    UINT m_codePage;
};

} // namespace

std::unique_ptr<MultiByteDecoder> openPlatformDecoder(int codePage, std::span<const char* const>)
{
    // False also for a page that is not installed on this machine, so the result can differ
    // between systems. The names are not used here.
    if (!IsValidCodePage(UINT(codePage)))
        return nullptr;
    return std::make_unique<WindowsDecoder>(UINT(codePage));
}

} // namespace lorvo
