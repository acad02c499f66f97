#pragma once
// The results list of the Find window: the hits of the last search in five
// columns (Title, Size, CD Name, Album, Code), always in the order of the
// comparison in force. Texts are made only when a row is painted.
#include "core/cds/designedcd.h"
#include "core/search/titlesearch.h"
#include "models/titlerowsmodel.h"

#include <QIcon>
#include <vector>

namespace lorvo {

class FindResultsModel : public TitleRowsModel, public ResultColumns {
    Q_OBJECT
public:
    explicit FindResultsModel(char decimalSeparator, QObject* parent = nullptr);

    // Empties the list, runs the search and shows its hits in the order in
    // force (one model reset). Returns the number of hits. On a FileError the
    // hits found before it stay listed and the error is rethrown.
    int search(const Catalogue& catalogue, FoundTitle::Kind kind, const TitleQuery& query);
    void clear();

    // Makes cmp the comparison in force and sorts; selections follow their rows.
    void sortBy(ResultComparison cmp);
    ResultComparison comparison() const { return m_comparison; }

    const FoundTitle& rowAt(int row) const { return m_found.rows[size_t(m_order[size_t(row)])]; }
    QByteArray sizeTextAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    CDRow cdRowAt(int row) const override;

    char m_sep;
    QIcon m_softwareIcon;
    QIcon m_melodyIcon;
    FoundTitles m_found;
    std::vector<int> m_order; // display position -> index into m_found.rows
    ListSorter m_sorter;
    ResultComparison m_comparison = ResultComparison::None;
};

} // namespace lorvo
