#pragma once
// The three fixed-size record layouts of the catalogue files.
// All integers are little-endian; text slots are a length byte followed by
// up to (slot size - 1) bytes of Windows-1252 text kept as bytes.
#include <QByteArray>
#include <QByteArrayView>
#include <algorithm>

namespace lorvo {

inline constexpr int kSoftwareRecordSize = 368;
inline constexpr int kCategoryRecordSize = 32;
inline constexpr int kMelodyRecordSize = 88;

// Slot sizes and offsets (bytes).
namespace sw {
inline constexpr int Code = 0, Title = 4, TitleSlot = 76, Size = 80, CDName = 88, CDNameSlot = 12, CategoryId = 100,
                     Year = 104, Comments = 106, CommentsSlot = 256;
}
namespace cat {
inline constexpr int Id = 0, Name = 4, NameSlot = 24, Type = 28;
}
namespace mel {
inline constexpr int Code = 0, AlbumCode = 4, Title = 8, TitleSlot = 72, Size = 80;
}

struct TSoftwareRecord {
    qint32 Code = 0;
    QByteArray Title;
    qint64 Size = 0;
    QByteArray CDName;
    qint32 CategoryId = 0;
    quint16 Year = 0;
    QByteArray Comments;
};

struct TCategoryRecord {
    qint32 Id = 0;
    QByteArray Name;
    qint32 Type = 0; // 2: album category
};

struct TMelodyRecord {
    qint32 Code = 0;
    qint32 AlbumCode = 0;
    QByteArray Title;
    qint64 Size = 0;
};

qint32 readI32(const char* p);
qint64 readI64(const char* p);
quint16 readU16(const char* p);

// The text of a string slot. A length byte larger than the slot allows is cut
// to the slot, so nothing past the slot is ever read.
// Inline: the list fills call it for every record they read.
inline QByteArrayView slotText(const char* slot, int slotSize)
{
    const int length = std::min<int>(uchar(slot[0]), slotSize - 1);
    return {slot + 1, length};
}

// Decode one whole record (the pointer addresses recordSize bytes).
TSoftwareRecord decodeSoftware(const char* record);
TCategoryRecord decodeCategory(const char* record);
TMelodyRecord decodeMelody(const char* record);

// Encode one record; texts longer than their slot are cut. Filler bytes are 0.
// Used by the catalogue maker and by test fixtures.
QByteArray encodeSoftware(const TSoftwareRecord& r);
QByteArray encodeCategory(const TCategoryRecord& r);
QByteArray encodeMelody(const TMelodyRecord& r);

} // namespace lorvo
