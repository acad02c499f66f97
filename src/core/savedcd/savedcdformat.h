#pragma once
// Fixed texts of the saved-CD file, shared by the writer and the reader.
#include <QByteArray>

namespace lorvo::savedcd {

inline const QByteArray kSignature = QByteArrayLiteral("Lorvo Professional 2.20 or higher");
inline const QByteArray kSeparatorLine(81, '-');
inline const QByteArray kBanner = '#' + QByteArray(79, '*') + '#';
inline const QByteArray kStructureHeading = QByteArrayLiteral("Structure Information:");
inline const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
inline const QByteArray kColumnSeparator = QByteArrayLiteral(" | ");

// Row line columns (0-based start, width).
inline constexpr int kIdColumn = 0, kIdWidth = 11;
inline constexpr int kCDNameColumn = 14, kCDNameWidth = 7;
inline constexpr int kSizeColumn = 24, kSizeWidth = 8;
inline constexpr int kTitleColumn = 35, kTitleReadWidth = 70;
// Label of the Total and Capacity lines, before the size column.
inline constexpr int kTotalsLabelWidth = 24;

} // namespace lorvo::savedcd
