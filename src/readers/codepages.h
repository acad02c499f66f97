#pragma once
// The single-byte code pages a rich-text document may name for its 8-bit
// characters, as tables of their upper halves.
#include <cstdint>

namespace lorvo {

// Unicode of the bytes 0x80..0xFF of a code page (437, 850, 874, 1250-1258,
// 10000), or nullptr for a code page without a table. Bytes a code page leaves
// unassigned keep their own value as code point, as Windows-1252 does here.
const char16_t* codePageHighHalf(int codePage);

// The code page of a font character set number (0 and 1, the document's own:
// 0; unknown: 0).
int codePageOfCharset(int charset);

} // namespace lorvo
