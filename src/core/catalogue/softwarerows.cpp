#include "core/catalogue/softwarerows.h"

#include "core/catalogue/records.h"

#include <algorithm>
#include <cstring>

namespace lorvo {

SoftwareRows::SoftwareRows() = default;
SoftwareRows::~SoftwareRows() = default;
SoftwareRows::SoftwareRows(SoftwareRows&&) noexcept = default;
SoftwareRows& SoftwareRows::operator=(SoftwareRows&&) noexcept = default;

void SoftwareRows::clear()
{
    m_count = 0;
    m_block = 0;
    m_used = 0;
}

void SoftwareRows::reserve(qsizetype rows)
{
    // Reserving is only address space until rows are written, but a damaged
    // or huge file must not ask for more than a list could ever use at once.
    constexpr qsizetype kMaxReserve = qsizetype(1) << 23;
    m_entries.grow(size_t(std::clamp<qsizetype>(rows, 0, kMaxReserve)), m_count);
}

uchar* SoftwareRows::reserveTextSlowly(quint32 bytes)
{
    if (qsizetype(m_count) >= kMaxRows)
        return nullptr;
    if (m_count == m_entries.capacity())
        m_entries.grow(std::min<size_t>(kMaxRows, std::max<size_t>(4096, m_count * 2)), m_count);
    if (m_blocks.empty() || m_used + bytes > kBlockBytes) {
        const size_t next = m_blocks.empty() ? 0 : m_block + 1;
        if (next >= kMaxBlocks)
            return nullptr;
        if (next == m_blocks.size())
            m_blocks.emplace_back(kBlockBytes);
        m_block = next;
        m_used = 0;
    }
    return m_blocks[m_block].data() + m_used;
}

bool SoftwareRows::append(qint32 code, qint64 size, QByteArrayView title, QByteArrayView cdName)
{
    const quint32 titleLength = quint32(std::min<qsizetype>(title.size(), 255));
    const quint32 cdNameLength = quint32(std::min<qsizetype>(cdName.size(), 255));
    uchar* const t = reserveText(2 + titleLength + cdNameLength);
    if (!t)
        return false;
    t[0] = uchar(titleLength);
    if (titleLength > 0)
        std::memcpy(t + 1, title.data(), titleLength);
    t[1 + titleLength] = uchar(cdNameLength);
    if (cdNameLength > 0)
        std::memcpy(t + 2 + titleLength, cdName.data(), cdNameLength);
    m_entries[m_count++] = Entry{size, code, quint32(m_block << kBlockBits) | m_used};
    m_used += 2 + titleLength + cdNameLength;
    return true;
}

quint32 SoftwareRows::writeSlots(uchar* t, const char* titleSlot, const char* cdNameSlot)
{
    // Whole slots are copied with fixed sizes (a few vector moves instead of
    // two calls of a general copy); the room past the texts is overwritten by
    // the next row. The length bytes are then written cut to their slots.
    constexpr quint32 kTitleSlot = sw::TitleSlot, kCDNameSlot = sw::CDNameSlot;
    static_assert(kTitleSlot + kCDNameSlot == RangeWriter::kSlotBytes);
    const quint32 titleLength = std::min<quint32>(uchar(titleSlot[0]), kTitleSlot - 1);
    const quint32 cdNameLength = std::min<quint32>(uchar(cdNameSlot[0]), kCDNameSlot - 1);
    std::memcpy(t, titleSlot, kTitleSlot);
    t[0] = uchar(titleLength);
    uchar* const cd = t + 1 + titleLength;
    std::memcpy(cd, cdNameSlot, kCDNameSlot);
    cd[0] = uchar(cdNameLength);
    return 2 + titleLength + cdNameLength;
}

bool SoftwareRows::appendSlots(qint32 code, qint64 size, const char* titleSlot, const char* cdNameSlot)
{
    uchar* const t = reserveText(RangeWriter::kSlotBytes);
    if (!t)
        return false;
    m_entries[m_count++] = Entry{size, code, quint32(m_block << kBlockBits) | m_used};
    m_used += writeSlots(t, titleSlot, cdNameSlot);
    return true;
}

bool SoftwareRows::beginRanges(qsizetype records)
{
    if (records < 0 || qsizetype(m_count) + records > kMaxRows)
        return false;
    reserve(qsizetype(m_count) + records);
    if (m_entries.capacity() < m_count + size_t(records))
        return false;
    // The block being written keeps its rows; fresh ranges start after it.
    m_nextBlock = m_blocks.empty() ? 0 : (m_used == 0 ? m_block : m_block + 1);
    return true;
}

SoftwareRows::RangeWriter SoftwareRows::rangeWriter(qsizetype firstRecord)
{
    return RangeWriter(this, m_count + size_t(firstRecord));
}

uchar* SoftwareRows::takeBlock(quint32& index)
{
    const std::lock_guard lock(*m_blockMutex);
    if (m_nextBlock >= kMaxBlocks)
        return nullptr;
    if (m_nextBlock == m_blocks.size())
        m_blocks.emplace_back(kBlockBytes); // the blocks move; their memory does not
    index = quint32(m_nextBlock++);
    return m_blocks[index].data();
}

void SoftwareRows::finishRanges(std::span<const RangeWriter> writers)
{
    size_t to = m_count;
    for (const RangeWriter& w : writers) {
        if (w.m_count > 0 && w.m_first != to)
            std::memmove(static_cast<void*>(m_entries.data() + to), m_entries.data() + w.m_first,
                         w.m_count * sizeof(Entry));
        to += w.m_count;
    }
    m_count = to;
    if (m_nextBlock > 0 && (m_blocks.empty() || m_nextBlock - 1 >= m_block)) {
        // Rows appended later start in a block no range has written.
        m_block = m_nextBlock - 1;
        m_used = kBlockBytes;
    }
}

} // namespace lorvo
