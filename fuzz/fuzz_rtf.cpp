// The remarks reader on arbitrary bytes, rich text or not.
//
// Properties: nothing crashes, hangs or grows without bound (inputs are cut at
// a megabyte; libFuzzer's timeout and memory limit bound the rest); the
// document holds no half of a surrogate pair and no control character but
// tabs and line breaks.
#include "fuzz/fuzzsupport.h"
#include "fuzz/guisupport.h"
#include "readers/rtfreader.h"

#include <QTextDocument>

using namespace lorvo;
using lorvo::fuzz::bytesOf;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    lorvo::fuzz::startOffscreenGui(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1024 * 1024)
        return 0;
    QTextDocument doc;
    readRtf(bytesOf(data, size), doc);
    const QString text = doc.toPlainText();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate()) {
            FUZZ_CHECK(i + 1 < text.size() && text[i + 1].isLowSurrogate());
            ++i;
            continue;
        }
        FUZZ_CHECK(!c.isLowSurrogate());
        FUZZ_CHECK(c.unicode() >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r');
    }
    return 0;
}
