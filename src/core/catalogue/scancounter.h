#pragma once
// How many passes over a catalogue file have started since the program
// began, so a test can prove that something was done without reading the
// catalogue again. The program itself never looks at it.
#include <QtGlobal>

namespace lorvo {

quint64 recordScanCount();

} // namespace lorvo
