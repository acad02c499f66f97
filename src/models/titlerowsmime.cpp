#include "models/titlerowsmime.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

namespace lorvo {

namespace {
constexpr quint32 kMagic = 0x4c525733; // format tag, so a foreign payload is refused
// More rows than any list can hold means a damaged payload.
constexpr quint32 kMaxRows = 50'000'000;

QString mimeType()
{
    return QString::fromLatin1(kTitleRowsMimeType);
}

// The head of a payload: its tag, where it comes from and how many rows follow.
struct Head {
    quint32 magic = 0;
    quint64 sourceSet = 0;
    qint32 sourceCD = kFromCatalogue;
    quint32 count = 0;
};

bool readHead(QDataStream& in, Head& head)
{
    in >> head.magic >> head.sourceSet >> head.sourceCD >> head.count;
    return in.status() == QDataStream::Ok && head.magic == kMagic && head.count <= kMaxRows;
}
} // namespace

QMimeData* packTitleRows(const TitleRows& payload)
{
    if (payload.rows.empty() && payload.branch.empty())
        return nullptr;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << payload.sourceSet << qint32(payload.sourceCD) << quint32(payload.rows.size());
    for (const CDRow& row : payload.rows)
        out << row.title << row.sizeText << row.cdName << row.id;
    out << qint32(payload.branchAt) << quint32(payload.branch.size());
    for (const CDStateNode& node : payload.branch)
        out << qint32(node.parent) << node.text << node.id;
    auto* mime = new QMimeData;
    mime->setData(mimeType(), bytes);
    return mime;
}

QMimeData* packTitleRows(const std::vector<CDRow>& rows, int sourceCD)
{
    TitleRows payload;
    payload.sourceCD = sourceCD;
    payload.rows = rows;
    return packTitleRows(payload);
}

std::optional<TitleRows> unpackTitleRows(const QMimeData* mime)
{
    if (!mime || !mime->hasFormat(mimeType()))
        return std::nullopt;
    const QByteArray bytes = mime->data(mimeType());
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    Head head;
    if (!readHead(in, head))
        return std::nullopt;
    TitleRows payload;
    payload.sourceSet = head.sourceSet;
    payload.sourceCD = head.sourceCD;
    // Grown as rows arrive: the count alone is never trusted for memory.
    for (quint32 i = 0; i < head.count; ++i) {
        CDRow row;
        in >> row.title >> row.sizeText >> row.cdName >> row.id;
        if (in.status() != QDataStream::Ok)
            return std::nullopt;
        payload.rows.push_back(std::move(row));
    }
    qint32 branchAt = -1;
    quint32 nodes = 0;
    in >> branchAt >> nodes;
    if (in.status() != QDataStream::Ok || nodes > kMaxRows)
        return std::nullopt;
    payload.branchAt = branchAt;
    for (quint32 i = 0; i < nodes; ++i) {
        qint32 parent = -1;
        CDStateNode node;
        in >> parent >> node.text >> node.id;
        // Every parent comes before its children, and only the first node has none.
        if (in.status() != QDataStream::Ok || (i == 0 ? parent != -1 : parent < 0 || quint32(parent) >= i))
            return std::nullopt;
        node.parent = parent;
        payload.branch.push_back(std::move(node));
    }
    return payload;
}

bool draggedFromCD(const QMimeData* mime, quint64 set, int cd)
{
    if (!mime || !mime->hasFormat(mimeType()))
        return false;
    const QByteArray bytes = mime->data(mimeType());
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    Head head;
    return readHead(in, head) && set != 0 && head.sourceSet == set && head.sourceCD == cd;
}

} // namespace lorvo
