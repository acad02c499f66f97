// Systems without a code page converter of their own.
#include "platform/systemdecoder.h"

namespace lorvo {

std::unique_ptr<MultiByteDecoder> openPlatformDecoder(int, std::span<const char* const>)
{
    return nullptr;
}

} // namespace lorvo
