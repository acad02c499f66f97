#pragma once
// The melody list of a Melodies window: the compact rows of one album, shown
// in three columns (Title, Size, the hidden code "Cod"), in Melody.scl order
// until a header click sorts them. Texts are made only when a row is painted.
#include "core/albums/albums.h"
#include "core/catalogue/catalogue.h"
#include "core/cds/designedcd.h"
#include "core/text/ordering.h"
#include "models/titlerowsmodel.h"

#include <QIcon>
#include <vector>

namespace lorvo {

inline constexpr const char* kMelodyListName = "lvMelody";

class MelodyListModel : public TitleRowsModel, public MelodyColumns {
    Q_OBJECT
public:
    explicit MelodyListModel(char decimalSeparator, QObject* parent = nullptr);

    // Rebuilds the rows from Melody.scl in file order (one model reset) and
    // returns their number. On a read failure the rows read so far stay and
    // FileError is rethrown after the reset.
    int fill(const Catalogue& catalogue, qint32 albumCode);

    // Sorts by cmp (None: title order in the user's locale collation); rows
    // that compare equal keep their order. Selections follow their rows.
    void sortBy(Comparison cmp);

    // The CD name every melody of this list takes onto a designed CD.
    void setAlbumCDName(QByteArray name) { m_albumCDName = std::move(name); }
    const QByteArray& albumCDName() const { return m_albumCDName; }

    const MelodyRow& rowAt(int row) const { return m_rows[size_t(m_order[size_t(row)])]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    CDRow cdRowAt(int row) const override;

    char m_sep;
    QIcon m_melodyIcon;
    QByteArray m_albumCDName;
    std::vector<MelodyRow> m_rows; // file order
    std::vector<int> m_order;      // display position -> index into m_rows
};

} // namespace lorvo
