#pragma once
// The four columns of the software list and of a designed CD's list, with
// their captions and alignment; setTitleColumns (widgetstyle.h) gives a view
// their widths.
#include "core/cds/cdcolumns.h"

#include <QStringList>
#include <QVariant>

namespace lorvo {

struct TitleColumns : CDColumns {
    static constexpr int kSizeWidth = 58;
    static constexpr int kCDNameWidth = 80;

    static QStringList captions()
    {
        return {QStringLiteral("Title"), QStringLiteral("Size"), QStringLiteral("CD Name"), QStringLiteral("Code")};
    }
    // The text alignment of a cell or caption of the column: right for sizes.
    static QVariant alignment(int column)
    {
        return column == Size ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    }
};

} // namespace lorvo
