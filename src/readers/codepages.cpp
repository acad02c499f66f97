/*
 * Answers questions about code pages from one constant table, whose rows give a page's number, its
 * kind, the names converters know it by and its lead-byte ranges. The lookups by page number go
 * through pageOf, a binary search over kNumbers, a compile-time copy of the table's number column.
 * A number without a row yields a neutral answer: Unknown, false or an empty span. Font character
 * sets are mapped separately by a switch, whose result can be passed to the other functions.
 * Nothing is built or changed at run time, so the spans handed out stay valid for the whole run.
 */
#include "readers/codepages.h"

#include <algorithm>
#include <array>

namespace lorvo {

namespace {

// Both ends are inclusive. A first of 0 marks an unused slot, so no real range may start at 0.
struct ByteRange {
    uchar first = 0;
    uchar last = 0;
};

struct CodePage {
    int number;
    CodePageKind kind;
    // A row may fill all three slots, as 932 does, so a null does not always end the list and a
    // search has to stop at the array's end.
    std::array<const char*, 3> names; // Qt's (with ICU) and the C library's; unused slots null
    // A double-byte row needs at least one range here, or isLeadByte answers false for each of its
    // bytes. Page 1361 uses all three slots.
    std::array<ByteRange, 3> leads{}; // double-byte pages: the ranges of lead bytes
};

constexpr auto S = CodePageKind::SingleByte;
constexpr auto D = CodePageKind::DoubleByte;

// Windows' numbers of the pages documents name, ascending. The Mac double-byte
// pages read through the nearest page the converters know.
constexpr CodePage kPages[] = {
    {437, S, {"IBM437", "CP437"}},
    {708, S, {"ISO-8859-6", "ASMO-708"}},
    {720, S, {"CP720", "x-IBM720"}},
    {737, S, {"IBM737", "CP737"}},
    {775, S, {"IBM775", "CP775"}},
    {850, S, {"IBM850", "CP850"}},
    {852, S, {"IBM852", "CP852"}},
    {855, S, {"IBM855", "CP855"}},
    {857, S, {"IBM857", "CP857"}},
    {858, S, {"IBM00858", "CP858"}},
    {860, S, {"IBM860", "CP860"}},
    {861, S, {"IBM861", "CP861"}},
    {862, S, {"IBM862", "CP862"}},
    {863, S, {"IBM863", "CP863"}},
    {864, S, {"IBM864", "CP864"}},
    {865, S, {"IBM865", "CP865"}},
    {866, S, {"IBM866", "CP866"}},
    {869, S, {"IBM869", "CP869"}},
    {874, S, {"windows-874", "CP874"}},
    {932, D, {"windows-932", "CP932", "Shift_JIS"}, {{{0x81, 0x9F}, {0xE0, 0xFC}}}},
    {936, D, {"windows-936", "CP936", "GBK"}, {{{0x81, 0xFE}}}},
    {949, D, {"windows-949", "CP949", "UHC"}, {{{0x81, 0xFE}}}},
    {950, D, {"windows-950", "CP950", "Big5"}, {{{0x81, 0xFE}}}},
    {1250, S, {"windows-1250", "CP1250"}},
    {1251, S, {"windows-1251", "CP1251"}},
    {1252, S, {"windows-1252", "CP1252"}},
    {1253, S, {"windows-1253", "CP1253"}},
    {1254, S, {"windows-1254", "CP1254"}},
    {1255, S, {"windows-1255", "CP1255"}},
    {1256, S, {"windows-1256", "CP1256"}},
    {1257, S, {"windows-1257", "CP1257"}},
    {1258, S, {"windows-1258", "CP1258"}},
    {1361, D, {"ibm-1361", "CP1361", "JOHAB"}, {{{0x84, 0xD3}, {0xD8, 0xDE}, {0xE0, 0xF9}}}},
    {10000, S, {"macintosh", "MACINTOSH"}},
    {10001, D, {"x-mac-japanese", "Shift_JIS"}, {{{0x81, 0x9F}, {0xE0, 0xFC}}}},
    {10002, D, {"x-mac-chinesetrad", "Big5"}, {{{0x81, 0xFE}}}},
    {10003, D, {"x-mac-korean", "EUC-KR"}, {{{0xA1, 0xFE}}}},
    {10004, S, {"x-mac-arabic", "MAC-ARABIC"}},
    {10005, S, {"x-mac-hebrew", "MAC-HEBREW"}},
    {10006, S, {"x-mac-greek", "MAC-GREEK"}},
    {10007, S, {"x-mac-cyrillic", "MAC-CYRILLIC"}},
    {10008, D, {"x-mac-chinesesimp", "GB2312", "EUC-CN"}, {{{0xA1, 0xFE}}}},
    {10010, S, {"x-mac-romanian", "MAC-ROMANIAN"}},
    {10017, S, {"x-mac-ukrainian", "MACUKRAINIAN"}},
    {10021, S, {"x-mac-thai", "MAC-THAI"}},
    {10029, S, {"x-mac-ce", "MAC-CENTRALEUROPE"}},
    {10079, S, {"x-mac-icelandic", "MAC-IS"}},
    {10081, S, {"x-mac-turkish", "MAC-TURKISH"}},
    {10082, S, {"x-mac-croatian", "MAC-CROATIAN"}},
    {20866, S, {"KOI8-R"}},
    {21866, S, {"KOI8-U"}},
    {28591, S, {"ISO-8859-1"}},
    {28592, S, {"ISO-8859-2"}},
    {28593, S, {"ISO-8859-3"}},
    {28594, S, {"ISO-8859-4"}},
    {28595, S, {"ISO-8859-5"}},
    {28596, S, {"ISO-8859-6"}},
    {28597, S, {"ISO-8859-7"}},
    {28598, S, {"ISO-8859-8"}},
    {28599, S, {"ISO-8859-9"}},
    {28603, S, {"ISO-8859-13"}},
    {28605, S, {"ISO-8859-15"}},
};

// Kept in the same order as kPages, so an index found here is the row's index there. Plain
// adjacent ints are also what lets knownCodePages return a span without copying.
constexpr auto kNumbers = [] {
    std::array<int, std::size(kPages)> n{};
    for (size_t i = 0; i < n.size(); ++i)
        n[i] = kPages[i].number;
    return n;
}();

// The binary search in pageOf relies on this order; a row added in the wrong place stops the
// build.
static_assert(std::is_sorted(kNumbers.begin(), kNumbers.end()));

const CodePage* pageOf(int codePage)
{
    // lower_bound stops at the first number not below codePage, which need not be equal: 1000
    // lands on 1250, and the comparison then turns it into nullptr.
    const auto it = std::lower_bound(kNumbers.begin(), kNumbers.end(), codePage);
    return it != kNumbers.end() && *it == codePage ? &kPages[it - kNumbers.begin()] : nullptr;
}

} // namespace

CodePageKind codePageKind(int codePage)
{
    const CodePage* p = pageOf(codePage);
    return p ? p->kind : CodePageKind::Unknown;
}

bool isLeadByte(int codePage, uchar b)
{
    const CodePage* p = pageOf(codePage);
    if (!p || p->kind != CodePageKind::DoubleByte)
        return false;
    // Without the test for 0, an unused slot would match byte 0. For page 932, 0x85 lies in the
    // first range and 0xE5 in the second, while 0xA0 falls between them and is not a lead byte.
    return std::any_of(p->leads.begin(), p->leads.end(),
                       [b](ByteRange r) { return r.first != 0 && b >= r.first && b <= r.last; });
}

std::span<const char* const> codePageNames(int codePage)
{
    const CodePage* p = pageOf(codePage);
    if (!p)
        return {};
    // Gives the count of leading names: two for 437, three for 936, where find reaches the end of
    // the array.
    const auto used = std::find(p->names.begin(), p->names.end(), nullptr);
    return {p->names.data(), size_t(used - p->names.begin())};
}

std::span<const int> knownCodePages()
{
    return kNumbers;
}

// Each page returned here other than 0 has a row in kPages. A new case needs one too, or
// codePageKind reports its page as Unknown.
int codePageOfCharset(int charset)
{
    switch (charset) {
    case 77:
        return 10000;
    case 78:
        return 10001;
    case 79:
        return 10003;
    // The pages do not follow the order of the character sets (80 gives 10008, 81 gives 10002), so
    // an offset could not replace the cases.
    case 80:
        return 10008;
    case 81:
        return 10002;
    case 83:
        return 10005;
    case 84:
        return 10004;
    case 85:
        return 10006;
    case 86:
        return 10081;
    case 87:
        return 10021;
    case 88:
        return 10029;
    case 89:
        return 10007;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    // Several character sets may share a page, as here and in the next group, so a page does not
    // lead back to one set.
    case 177:
    case 181:
        return 1255;
    case 178:
    case 179:
    case 180:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    // Sets 0, 1 and 2 end here as well. 0 has no row in the table, so codePageKind answers Unknown
    // for it.
    default:
        return 0;
    }
}

} // namespace lorvo
