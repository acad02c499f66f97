#pragma once
// What screen readers are told beyond a control's name.
#include <QString>

class QLabel;

namespace lorvo {

// A label that shows a changing value after a caption of its own ("Year:"
// 1993): a screen reader reads the two together ("Year: 1993"), and the
// caption alone while the value is empty.
void readWithCaption(QLabel* label, const QString& caption);

} // namespace lorvo
