#pragma once
// The system's converter for a Windows code page, single- or double-byte:
// iconv where the C library has it, the code page functions on Windows, none
// elsewhere.
#include <QByteArrayView>
#include <QString>
#include <memory>
#include <span>

namespace lorvo {

class MultiByteDecoder {
public:
    virtual ~MultiByteDecoder() = default;
    // The character of one byte or of a lead and a trail byte; empty when
    // the bytes are not a character of the code page.
    virtual QString decode(QByteArrayView bytes) = 0;
};

// The system's decoder for codePage, which a C library's converter may know
// by any of `names` (the closest first); nullptr where the system has none.
std::unique_ptr<MultiByteDecoder> openPlatformDecoder(int codePage, std::span<const char* const> names);

} // namespace lorvo
