#pragma once
// The journal of the three designed CDs: each CD's whole state, written while
// the program runs so that an abnormal end loses at most the last moments of
// work, and read back after it with the care given to any file from outside.
//
// A text file, one field per line ("key value"); byte fields escape the
// backslash, tab, CR and LF, so any title, label or file name reads back
// exactly. The last line ends the journal: a file without it was cut short.
#include "core/cds/cdstate.h"
#include "core/savedcd/savedcdreader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <array>
#include <optional>

namespace lorvo {

struct JournaledCD {
    CDState state;     // rows in list order, nodes in pre-order, label, capacity, file name
    QByteArray client; // as typed, blanks included
    bool modified = false;
    ViewMode view = ViewMode::List;
    Comparison comparison = Comparison::None;
    bool operator==(const JournaledCD&) const = default;
    // A title, a directory, a file name or unsaved changes: work to offer back.
    bool holdsWork() const;
};

inline constexpr int kJournaledCDs = 3;

struct Journal {
    QDateTime written; // UTC, to the second
    std::array<JournaledCD, kJournaledCDs> cds;
    bool operator==(const Journal&) const = default;
    // Titles on all CDs together (rows of their lists).
    qsizetype titleCount() const;
    // CDs that hold work.
    int usedCDs() const;
};

// A journal larger than this is not read (three CDs of millions of titles fit).
inline constexpr qint64 kMaxJournalBytes = qint64(3) << 30;

QByteArray journalBytes(const Journal& journal);

struct JournalRead {
    std::optional<Journal> journal;
    // Why the bytes are no journal, for the one message that says so.
    QString fault;
};

// Every line and field is checked: an unknown key, a missing or repeated
// field, a bad escape, a number out of range, a tree whose parents do not
// come first (or lie deeper than kMaxTreeDepth) or a missing last line make
// the whole journal damaged. No recursion; memory stays within a small
// multiple of the input.
JournalRead parseJournal(QByteArrayView bytes);

// Reads the file whole (at most kMaxJournalBytes) and parses it. Throws
// FileError when it cannot be read.
JournalRead readJournal(const QString& path);

// Writes the bytes through an atomic replace: every write, the flush and the
// commit are checked, and a failure leaves the previous journal as it was.
// Returns why it failed.
std::optional<QString> writeJournal(const QString& path, const QByteArray& bytes);

// What Open would make of the CD: rows, tree, label, client and capacity, to
// be checked against the catalogue by checkSavedCD exactly as a file is.
ParsedSavedCD asSavedCD(const JournaledCD& cd);

} // namespace lorvo
