#pragma once
// What a screen reader says of the capacity bar, since its colour cannot be
// heard: the figures, and the word "over" when the titles exceed the capacity.
#include <QString>
#include <QtGlobal>
#include <optional>

namespace lorvo {

// usedUnits: the sum of the CD's sizes in ten-thousandths of a MB (nothing
// when it cannot be computed); capacityUnits: the capacity in the same unit.
// "300.75 of 675 Mb used (45%), 374.25 Mb free";
// "700.75 of 675 Mb used (104%), over capacity by 25.75 Mb".
QString capacityDescription(std::optional<qint64> usedUnits, qint64 capacityUnits, char decimalSeparator);

} // namespace lorvo
