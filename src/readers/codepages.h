#pragma once
// The code pages a rich-text document may name for its 8-bit characters
// (\ansicpg, a font's \cpg or \fcharset), with the names the platform's
// converters know them by. Windows-1252 reads through the program's own table;
// every other page through a converter (readers/multibytedecoder.h).
#include <QtGlobal>
#include <span>

namespace lorvo {

enum class CodePageKind : quint8 {
    Unknown,    // not a page the reader converts: the document's page stays in force
    SingleByte, // every byte one character
    DoubleByte, // lead bytes begin a character of two bytes
};

CodePageKind codePageKind(int codePage);

// Whether b begins a two-byte character in the double-byte codePage.
bool isLeadByte(int codePage, uchar b);

// The names a converter may know codePage by, the closest first; empty for an
// unknown page.
std::span<const char* const> codePageNames(int codePage);

// Every page the reader converts where the platform has a converter, ascending.
std::span<const int> knownCodePages();

// The code page of a font character set number (0 and 1, the document's own:
// 0; unknown: 0). Symbol fonts (2) have none either: their bytes are glyphs.
int codePageOfCharset(int charset);

} // namespace lorvo
