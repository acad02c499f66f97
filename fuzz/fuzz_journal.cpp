// The journal of the designed CDs: any bytes are read without a crash, in
// memory bounded by the input, and either give a journal or a reason.
//
// Properties: what reads back is written again and reads back to itself,
// byte for byte the second time; a refusal always says why.
#include "core/savedcd/journal.h"
#include "fuzz/fuzzsupport.h"

using namespace lorvo;
using lorvo::fuzz::bytesOf;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const JournalRead read = parseJournal(bytesOf(data, size));
    if (!read.journal) {
        FUZZ_CHECK(!read.fault.isEmpty());
        return 0;
    }
    const QByteArray written = journalBytes(*read.journal);
    const JournalRead again = parseJournal(written);
    FUZZ_CHECK(again.journal.has_value());
    FUZZ_CHECK(*again.journal == *read.journal);
    FUZZ_CHECK(journalBytes(*again.journal) == written);
    return 0;
}
