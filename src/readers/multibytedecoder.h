#pragma once
// Double-byte code pages (932 Japanese, 936 Simplified Chinese, 949 Korean,
// 950 Traditional Chinese, 1361 Korean Johab) decoded one character at a
// time, by whatever converter the platform offers: Qt's own where it knows
// the code page, otherwise the system's.
#include "platform/systemdecoder.h"

#include <memory>

namespace lorvo {

// Whether codePage is one of the double-byte code pages above.
bool isDoubleByteCodePage(int codePage);
// Whether b begins a two-byte character in the double-byte codePage.
bool isLeadByte(int codePage, uchar b);
// A decoder for a double-byte code page; nullptr where the platform has
// none (or for any other code page).
std::unique_ptr<MultiByteDecoder> openMultiByteDecoder(int codePage);
// The system's own decoder for a double-byte code page alone, without Qt's;
// nullptr where the system has none.
std::unique_ptr<MultiByteDecoder> openSystemDecoder(int codePage);

} // namespace lorvo
