#pragma once
// Writing a designed CD as a saved-CD file.
#include "core/cds/designedcd.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QIODevice>
#include <QString>
#include <optional>

namespace lorvo {

// Writes the whole file for the CD as it stands (rows in their current order,
// tree in pre-order). The client is written with blanks removed at both ends.
// Returns the error text when a size text is not a number in the format of
// `sep` (then nothing is written) or when the device refuses a write.
std::optional<QString> writeSavedCD(QIODevice& device, const DesignedCD& cd, QByteArrayView client, QDate date,
                                    char sep);

// How the CD's titles stand against its capacity, checked before a save.
struct CapacityCheck {
    enum State {
        NoRows,  // nothing to save: no warning, no dialog, no file
        Exact,   // no warning
        Over,    // warning "Over = <amount> Mb !!!"
        Free,    // warning "Free = <amount> Mb !!!"
        Invalid, // a size text is not a number: `message` is the error
    } state = NoRows;
    QString message;
};
CapacityCheck checkCapacity(const DesignedCD& cd, char sep);

struct SaveResult {
    enum Status { Saved, NothingToSave, Failed } status = NothingToSave;
    QString error;  // for Failed: the text of the error box
    QString detail; // for Failed: what went wrong, with the system's description when there is one
    bool ok() const { return status == Saved; }
};

// Text of the error box of a failed save.
QString saveFailedMessage();

// Save and Save All after the capacity warning and the file dialog: sorts the
// rows by CD name (which becomes the comparison in force), writes the file
// through QSaveFile so that a failure leaves any previous file as it was, and
// after success sorts by title (the comparison in force from then on).
// A CD without rows writes nothing. The file name is the window's business.
SaveResult saveCD(DesignedCD& cd, QByteArrayView client, const QString& path, QDate date, char sep);

} // namespace lorvo
