#include "core/text/comparison.h"

#include "core/text/codec.h"

#include <QCollator>
#include <QLocale>

namespace lorvo {

int collateTitles(QByteArrayView a, QByteArrayView b)
{
    // Building a collator is costly and sorting calls this for every pair; one
    // per thread keeps it cheap and safe.
    thread_local const QCollator collator(QLocale::system());
    const int c = collator.compare(fromAnsi(a), fromAnsi(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace lorvo
