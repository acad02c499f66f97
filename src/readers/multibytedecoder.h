#pragma once
// A code page's characters decoded one at a time (one byte, or a lead and a
// trail byte), by whatever converter the platform offers: Qt's own where it
// knows the page, otherwise the system's.
#include "platform/systemdecoder.h"

#include <memory>

namespace lorvo {

// A decoder for a code page the reader converts (readers/codepages.h);
// nullptr where the platform has none (or for any other code page).
std::unique_ptr<MultiByteDecoder> openCodePageDecoder(int codePage);
// The system's own decoder for such a page alone, without Qt's; nullptr
// where the system has none.
std::unique_ptr<MultiByteDecoder> openSystemDecoder(int codePage);

} // namespace lorvo
