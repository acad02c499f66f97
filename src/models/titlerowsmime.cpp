#include "models/titlerowsmime.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

namespace lorvo {

namespace {
constexpr quint32 kMagic = 0x4c525732; // format tag, so a foreign payload is refused
// More rows than any list can hold means a damaged payload.
constexpr quint32 kMaxRows = 50'000'000;
} // namespace

QMimeData* packTitleRows(const std::vector<CDRow>& rows, int sourceCD)
{
    if (rows.empty())
        return nullptr;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << qint32(sourceCD) << quint32(rows.size());
    for (const CDRow& row : rows)
        out << row.title << row.sizeText << row.cdName << row.id;
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kTitleRowsMimeType), bytes);
    return mime;
}

std::optional<TitleRows> unpackTitleRows(const QMimeData* mime)
{
    const QString type = QString::fromLatin1(kTitleRowsMimeType);
    if (!mime || !mime->hasFormat(type))
        return std::nullopt;
    const QByteArray bytes = mime->data(type);
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0, count = 0;
    qint32 sourceCD = kFromCatalogue;
    TitleRows payload;
    in >> magic >> sourceCD >> count;
    payload.sourceCD = sourceCD;
    if (in.status() != QDataStream::Ok || magic != kMagic || count > kMaxRows)
        return std::nullopt;
    // Grown as rows arrive: the count alone is never trusted for memory.
    for (quint32 i = 0; i < count; ++i) {
        CDRow row;
        in >> row.title >> row.sizeText >> row.cdName >> row.id;
        if (in.status() != QDataStream::Ok)
            return std::nullopt;
        payload.rows.push_back(std::move(row));
    }
    return payload;
}

} // namespace lorvo
