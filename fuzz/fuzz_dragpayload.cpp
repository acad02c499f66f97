// The payload of titles dragged onto a designed CD, which any program can
// offer in a drag: any bytes are read without a crash, in memory bounded by
// the input, and either give a payload or nothing.
//
// Properties: what reads back is packed again and reads back to itself; the
// payload's head alone tells the CD it comes from, as the whole read does.
#include "fuzz/fuzzsupport.h"
#include "models/titlerowsmime.h"

#include <QMimeData>
#include <memory>

using namespace lorvo;
using lorvo::fuzz::bytesOf;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QMimeData mime;
    mime.setData(QString::fromLatin1(kTitleRowsMimeType), bytesOf(data, size).toByteArray());
    const std::optional<TitleRows> read = unpackTitleRows(&mime);
    if (!read)
        return 0;
    FUZZ_CHECK(draggedFromCD(&mime, read->sourceSet, read->sourceCD) == (read->sourceSet != 0));
    const std::unique_ptr<QMimeData> again(packTitleRows(*read));
    if (!again) {
        FUZZ_CHECK(read->rows.empty() && read->branch.empty());
        return 0;
    }
    const std::optional<TitleRows> back = unpackTitleRows(again.get());
    FUZZ_CHECK(back.has_value());
    FUZZ_CHECK(back->sourceCD == read->sourceCD && back->sourceSet == read->sourceSet);
    FUZZ_CHECK(back->rows == read->rows);
    FUZZ_CHECK(back->branch == read->branch && back->branchAt == read->branchAt);
    return 0;
}
