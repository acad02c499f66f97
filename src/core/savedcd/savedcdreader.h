#pragma once
// Reading a saved-CD file back into a designed CD. Nothing touches the designed
// CD until the whole file has been read and checked: parse, then check against
// the catalogue, then apply.
#include "core/catalogue/catalogue.h"
#include "core/cds/designedcd.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace lorvo {

// A row line cut at its fixed columns, each field with blanks and control
// characters removed at both ends; the title keeps at most 70 characters.
CDRow SplitRowLine(QByteArrayView line);

// A node line: the ID before the first "*", the caption between the first and
// the last "*", the parent index text after the last "*". Nothing when the line
// holds fewer than two "*".
struct NodeLineParts {
    QByteArray id;
    QByteArray caption;
    QByteArray parentText;
};
std::optional<NodeLineParts> SplitNodeLine(QByteArrayView line);

struct SavedNode {
    QByteArray id;
    QByteArray caption;
    qint32 parentIndex = 0; // in the tree as saved, root 0
};

// The file as it reads, before the catalogue is asked.
struct ParsedSavedCD {
    QByteArray client;
    QByteArray label;
    std::vector<CDRow> rows; // size texts as in the file
    qint32 capacity = 0;
    std::vector<SavedNode> nodes; // node line k is nodes[k - 1]
};

struct ParseResult {
    enum Status { Parsed, WrongFormat, Error } status = WrongFormat;
    QString error; // for Error: the text of the error box
    ParsedSavedCD cd;
};

// Lines end at LF, with a CR before it dropped; empty lines at the end of the
// file are ignored. WrongFormat: the first line is
// not the signature (an empty file included) or no line of 81 hyphens ends the
// rows. Error: a capacity, parent index or title code that is not a whole
// number, or a node line without its two "*".
ParseResult parseSavedCD(QByteArrayView bytes);

struct LoadedNode {
    QByteArray id;
    QByteArray caption;
    int parent = 0; // index of the parent in the rebuilt tree (pre-order, root 0)
};

// What a load puts into the designed CD, titles missing from the catalogue left out.
struct LoadedCD {
    QByteArray client;
    QByteArray label;
    qint32 capacity = 0;
    std::vector<CDRow> rows;         // kept rows in file order, size texts in the user's format
    std::vector<LoadedNode> nodes;   // kept nodes in pre-order
    QList<QByteArray> skippedTitles; // rows left out, in file order
    QList<int> skipList;             // numbers of the node lines left out (first node line is 1)
    // The messages of the rows left out, in file order (8-bit text): one per
    // row for the first kMaxSkipMessages, then one that counts the rest.
    QList<QByteArray> messages() const;
};

struct OpenResult {
    enum Status { Loaded, WrongFormat, Error } status = WrongFormat;
    QString error; // for Error: the text of the error box
    LoadedCD cd;
    bool ok() const { return status == Loaded; }
};

// A damaged file may leave out millions of titles: past this many, one
// message counts the rest.
inline constexpr int kMaxSkipMessages = 10;
// A saved CD is read whole, up to this size (some ten million titles); a
// longer file is not taken for one.
inline constexpr qint64 kMaxSavedCDFileBytes = qint64(1) << 30;
// Deeper nesting than any real CD has; deeper files are refused whole, which
// also keeps every walk over the tree short.
inline constexpr int kMaxTreeDepth = 256;

// The size column of a kept row in the user's format: the first character that
// is not a digit becomes `sep`; digits alone get `sep` and "0" appended; a
// leading "-" stays in front.
QByteArray sizeTextFromFile(QByteArrayView text, char sep);

QString wrongFormatMessage(); // "Wrong Format !!!"
// "\"<title>\" will be skipped, because doesn't exist in the actual database !!!"
QByteArray skipMessage(QByteArrayView title);

// Looks every S and M id of rows and nodes up with one pass over Main.scl and
// one over Melody.scl (a file is not read when no id needs it). Size texts go
// through sizeTextFromFile and must then read as numbers. A parent index must
// name a directory or the root of the tree rebuilt so far, at most
// kMaxTreeDepth levels below the root.
OpenResult checkSavedCD(ParsedSavedCD parsed, const Catalogue& catalogue, char sep);

// Reads the file whole, parses and checks it. A file that cannot be read gives
// Error with its name and the system's description (the FileError message);
// one longer than kMaxSavedCDFileBytes gives WrongFormat.
OpenResult readSavedCD(const QString& path, const Catalogue& catalogue, char sep);

// Puts a checked load into the CD: rows replaced (each placed by the comparison
// in force), tree reset with the CD's old label and rebuilt, then label (also
// the root's text) and capacity set. The client, the file name and the free-space
// display are the caller's.
void applyLoadedCD(DesignedCD& cd, const LoadedCD& loaded, char sep);

// Open: readSavedCD, then applyLoadedCD when the file loaded. Anything but
// Loaded leaves the CD exactly as it was.
OpenResult openSavedCD(DesignedCD& cd, const QString& path, const Catalogue& catalogue, char sep);

} // namespace lorvo
