#pragma once
// A reader of rich text (RTF) documents for the remarks view. It builds the
// QTextDocument through QTextCursor with character and block formats, so
// nothing in a document can turn into markup or fetch a resource.
//
// Understood: fonts and sizes, bold, italic, underline, strike-out, hidden
// text, super- and subscript (also raised and lowered text), text and
// background colours from the colour table, paragraphs with alignment, indents
// and spacing, line breaks, tabs, 8-bit characters in the document's code page
// or the font's (through the platform's converters; the bytes of a double-byte
// character taken together), symbol-font bullets as their Unicode characters,
// and Unicode characters with their fallback skipped. List items show their
// stored number, or else the number or bullet their list table gives. Notes
// show their mark in the text and their text at the end, below a rule. Tables,
// nested ones too, are shown as text (each cell ended by a tab, one paragraph
// per row); pictures, objects, headers, footers, style sheets and every other
// destination that is not shown are skipped, as is any group marked ignorable
// that the reader does not know.
//
// The input is untrusted: groups nest in an explicit stack of bounded depth,
// control words and numbers of any length take bounded memory, list tables
// and notes are bounded in count and read once more at most, and a
// truncated or unbalanced document shows what was read up to where it breaks;
// the document ends with its outermost group, whatever a damaged file has after it.
#include "core/catalogue/fileerror.h"

#include <QByteArrayView>
#include <QString>

class QTextDocument;

namespace lorvo {

// Groups nested deeper than this share the formatting of the deepest one kept.
inline constexpr int kRtfMaxDepth = 256;
// A larger file is read up to this size, like a truncated one.
inline constexpr qint64 kRtfMaxFileSize = 16 * 1024 * 1024;

// Replaces the content of `doc` with the document. Bytes that do not begin
// with "{\rtf" are shown as plain Windows-1252 text.
void readRtf(QByteArrayView rtf, QTextDocument& doc);

// Reads the file (up to kRtfMaxFileSize) into `doc`. Throws FileError, with
// `doc` left empty, when the file cannot be opened or read.
void loadRtfFile(const QString& path, QTextDocument& doc);

} // namespace lorvo
