/*
 * Converts the three record types between structs and their fixed-size byte layouts, using the
 * offsets in records.h for both directions. Decoding reads integers through the readers and texts
 * through slotText; encoding mirrors it with put and putSlot over a zeroed buffer. Decoding takes
 * no length, so the caller must pass a whole record. A round trip keeps every field, except that
 * texts too long for their slot come back cut.
 */
#include "core/catalogue/records.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace lorvo {

qint32 readI32(const char* p)
{
    // Works for an unaligned p and gives the same value on any host byte order.
    return qFromLittleEndian<qint32>(p);
}

qint64 readI64(const char* p)
{
    return qFromLittleEndian<qint64>(p);
}

quint16 readU16(const char* p)
{
    return qFromLittleEndian<quint16>(p);
}

TSoftwareRecord decodeSoftware(const char* r)
{
    TSoftwareRecord s;
    s.Code = readI32(r + sw::Code);
    // slotText only views the caller's buffer; the copy lets the record outlive it when the next
    // chunk overwrites those bytes.
    s.Title = slotText(r + sw::Title, sw::TitleSlot).toByteArray();
    s.Size = readI64(r + sw::Size);
    s.CDName = slotText(r + sw::CDName, sw::CDNameSlot).toByteArray();
    s.CategoryId = readI32(r + sw::CategoryId);
    s.Year = readU16(r + sw::Year);
    s.Comments = slotText(r + sw::Comments, sw::CommentsSlot).toByteArray();
    return s;
}

TCategoryRecord decodeCategory(const char* r)
{
    TCategoryRecord c;
    c.Id = readI32(r + cat::Id);
    c.Name = slotText(r + cat::Name, cat::NameSlot).toByteArray();
    c.Type = readI32(r + cat::Type);
    return c;
}

TMelodyRecord decodeMelody(const char* r)
{
    TMelodyRecord m;
    m.Code = readI32(r + mel::Code);
    m.AlbumCode = readI32(r + mel::AlbumCode);
    m.Title = slotText(r + mel::Title, mel::TitleSlot).toByteArray();
    m.Size = readI64(r + mel::Size);
    return m;
}

namespace {

void putSlot(char* slot, int slotSize, const QByteArray& text)
{
    // One byte of the slot holds the length: a 15-byte CDName in its 12-byte slot keeps 11. The
    // largest slot, 256, gives 255, which still fits the length byte.
    const int length = int(std::min<qsizetype>(text.size(), slotSize - 1));
    slot[0] = char(uchar(length));
    if (length > 0)
        std::memcpy(slot + 1, text.constData(), size_t(length));
}

template <typename T> void put(char* p, T value)
{
    qToLittleEndian<T>(value, p);
}

} // namespace

QByteArray encodeSoftware(const TSoftwareRecord& s)
{
    // Zeroed first because putSlot leaves the rest of a slot untouched, and Comments ends at 106 +
    // 256 = 362, leaving 6 filler bytes of the 368.
    QByteArray out(kSoftwareRecordSize, '\0');
    char* r = out.data();
    put<qint32>(r + sw::Code, s.Code);
    putSlot(r + sw::Title, sw::TitleSlot, s.Title);
    put<qint64>(r + sw::Size, s.Size);
    putSlot(r + sw::CDName, sw::CDNameSlot, s.CDName);
    put<qint32>(r + sw::CategoryId, s.CategoryId);
    put<quint16>(r + sw::Year, s.Year);
    putSlot(r + sw::Comments, sw::CommentsSlot, s.Comments);
    return out;
}

QByteArray encodeCategory(const TCategoryRecord& c)
{
    QByteArray out(kCategoryRecordSize, '\0');
    char* r = out.data();
    put<qint32>(r + cat::Id, c.Id);
    putSlot(r + cat::Name, cat::NameSlot, c.Name);
    put<qint32>(r + cat::Type, c.Type);
    return out;
}

QByteArray encodeMelody(const TMelodyRecord& m)
{
    QByteArray out(kMelodyRecordSize, '\0');
    char* r = out.data();
    put<qint32>(r + mel::Code, m.Code);
    put<qint32>(r + mel::AlbumCode, m.AlbumCode);
    putSlot(r + mel::Title, mel::TitleSlot, m.Title);
    put<qint64>(r + mel::Size, m.Size);
    return out;
}

} // namespace lorvo
