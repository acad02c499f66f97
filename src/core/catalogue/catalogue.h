#pragma once
// Read-only access to the catalogue folder. Every call opens the file it needs,
// reads it sequentially in chunks from the start and closes it before
// returning; nothing is cached. Failures to open or read throw FileError.
#include "core/catalogue/fileerror.h"
#include "core/catalogue/fileread.h"
#include "core/catalogue/records.h"
#include "core/catalogue/softwarerows.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>

class QIODevice;
#include <optional>
#include <vector>

namespace lorvo {

class JoinablePass;

inline constexpr const char* kMainFile = "Main.scl";
inline constexpr const char* kCategoryFile = "Category.scl";
inline constexpr const char* kMelodyFile = "Melody.scl";
inline constexpr const char* kInfoFile = "info.txt";
inline constexpr const char* kRemarksFile = "Remarks.rtf";
inline constexpr const char* kPlaceholderPicture = "NoPic.jpg";

// Calls onRecord(const char* record) for each whole record of the file, in file
// order, reading in chunks (kReadChunkBytes). A tail shorter than one record is
// ignored. onRecord returns false to stop early. Throws FileError.
void forEachRecord(const QString& path, int recordSize, const std::function<bool(const char*)>& onRecord);

// The same over a device already open for reading; `name` names it in a
// FileError when a read fails.
void forEachRecord(QIODevice& device, const QString& name, int recordSize,
                   const std::function<bool(const char*)>& onRecord);

// The first seven lines of info.txt (CRLF or LF line ends; fewer when the file
// is shorter), each cut to kMaxInfoLineBytes. Line 7 is the default capacity.
struct InfoLines {
    QList<QByteArray> lines;
    QByteArray line(int n) const { return n >= 1 && n <= lines.size() ? lines[n - 1] : QByteArray(); }
};

class Catalogue {
public:
    // folder: the catalogue folder, with or without a trailing separator.
    explicit Catalogue(QString folder = {});

    const QString& folder() const { return m_folder; } // always ends with '/'
    QString filePath(const char* name) const;          // folder + name
    QString picturePath(qint32 code) const;            // folder + "1234.jpg" / "-5.jpg"
    QString placeholderPath() const;                   // folder + "NoPic.jpg"

    std::optional<TSoftwareRecord> FindSoftware(qint32 code) const;
    std::optional<TMelodyRecord> FindMelody(qint32 code) const;
    std::optional<TCategoryRecord> FindCategory(qint32 id) const;

    // Batch lookups: many keys in one pass over the file, each answered as one
    // lookup per key would be (the first record with a key wins).
    //
    // Which of the keys have a record, without decoding any record: what
    // opening a saved CD needs.
    QSet<qint32> ExistingSoftware(const QList<qint32>& codes) const;
    QSet<qint32> ExistingMelodies(const QList<qint32>& codes) const;
    // Only the Title and CD Name of the software records of the keys, in one
    // pass: found(code, title, cdName) once for each key that occurs, with its
    // first record's texts, in file order. Nothing else of a record is decoded.
    void FindTitlesBatch(const QList<qint32>& codes,
                         const std::function<void(qint32 code, QByteArray&& title, QByteArray&& cdName)>& found) const;

    // Every category in file order.
    std::vector<TCategoryRecord> readCategories() const;

    // Appends to `rows`, in file order, the titles of the category whose title
    // matches `filter` (empty: all; otherwise the first byte-exact occurrence
    // must start the title when fromStart is set, or may be anywhere). Room for
    // every record of the file is reserved first, so the rows never move while
    // they grow. On a read failure the rows appended so far stay and FileError
    // is thrown. The pass is shared by the scan threads, or with `joinable`
    // by the calling thread and the threads that join it.
    void filterSoftware(qint32 categoryId, QByteArrayView filter, bool fromStart, SoftwareRows& rows,
                        JoinablePass* joinable = nullptr) const;

    InfoLines readInfo() const;

    // The reading half of filterSoftware over records of Main.scl delivered by
    // an open device; `name` names it in a FileError.
    static void filterSoftwareRecords(QIODevice& device, const QString& name, qint32 categoryId, QByteArrayView filter,
                                      bool fromStart, SoftwareRows& rows);

private:
    QString m_folder;
};

// Longest line kept from info.txt; the rest of a longer line is skipped.
inline constexpr int kMaxInfoLineBytes = 4096;

// Reads up to `maxLines` lines of a text file (CRLF or LF), each cut to its
// first `maxLineBytes` bytes. Reading stops after the last line wanted, and a
// long line is skipped over rather than held, so time is linear in the bytes
// up to that line and memory is bounded. Throws FileError.
InfoLines readTextLines(const QString& path, int maxLines = 7, int maxLineBytes = kMaxInfoLineBytes);

} // namespace lorvo
