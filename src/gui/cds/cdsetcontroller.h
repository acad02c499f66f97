#pragma once
// Keeps the three designed CDs and their widgets in step: label, capacity and
// free space of the current CD, the New command, adding and removing titles,
// column sorting, the list/tree switch and drag and drop onto the CD views.
// The rules themselves live in core (designedcd.h, editrules.h); this class
// reads the selection from the views, calls one core operation and refreshes.
#include "core/cds/designedcd.h"
#include "gui/cds/cdsetwidgets.h"

#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QSet>
#include <QString>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QAbstractItemView;
class QPoint;

namespace lorvo {

class CDListModel;
class CDTreeModel;
class Dialogs;

class CDSetController : public QObject {
    Q_OBJECT
public:
    static constexpr int kCDCount = 3;

    // Sets up the views (models, columns, selection, drops) and gives every CD
    // its start state: label "Untitled<n>", the default capacity, a lone root.
    CDSetController(const CDSetWidgets& widgets, Dialogs& dialogs, char decimalSeparator, qint32 defaultCapacity,
                    QObject* parent = nullptr);
    ~CDSetController() override;

    const CDSetWidgets& widgets() const { return m_w; }
    char decimalSeparator() const { return m_sep; }

    // The CD of the active tab (0..2).
    int currentIndex() const;
    DesignedCD& cd(int index) { return *m_cds[size_t(index)]; }
    const DesignedCD& cd(int index) const { return *m_cds[size_t(index)]; }
    DesignedCD& currentCD() { return cd(currentIndex()); }
    CDListModel* listModel(int index) const { return m_listModels[size_t(index)]; }
    CDTreeModel* treeModel(int index) const { return m_treeModels[size_t(index)]; }

    // After Save or Open changed a CD from outside: reloads its views (the
    // tree expanded, with the node of the same ID as before or else the root
    // selected; the list without selection), its tab caption and, for the
    // current CD, the label and capacity fields, the free space and the
    // file-name panel. The views are not read before they are reloaded, so
    // the CD may have been replaced entirely.
    void refreshCD(int index);
    // Runs change on CD `index`, then refreshCD, keeping the list's selected
    // titles selected (a sort for saving, for instance).
    void modifyCD(int index, const std::function<void(DesignedCD&)>& change);

    // The add routine of every window: empty -> nothing at all. Refusals are
    // reported in order (beep, then the error box); the free space is
    // refreshed once.
    void addTitles(const std::vector<CDRow>& candidates);
    // Remove: list mode the selected rows, tree mode the selected node.
    void removeSelected();
    // New: asks, then empties the current CD.
    void newCD();

    ViewMode viewMode() const { return m_mode; }
    // The "CD Structure" switch: lists shown in list mode, trees in tree mode,
    // with the current CD's selection carried over.
    void setViewMode(ViewMode mode);

    // A header click on CD list `index`.
    void columnClicked(int index, int column);

    // Selections of the current state of the views.
    std::vector<int> selectedRows(int index) const; // ascending
    CDNode* selectedNode(int index) const;          // null when none
    void selectNode(int index, const CDNode* node);
    void selectRows(int index, const std::vector<int>& rows);

    // Shows the current CD's free space (and the capacity bar).
    void refreshFreeSpace();

    // Drops from a list view named objectName call add with that view.
    void registerDragSource(const QString& objectName, std::function<void(QAbstractItemView*)> add);
    // Whether a drag from source may be dropped on target at pos (viewport
    // coordinates). Public so that a drop can be tested without a platform drag.
    bool dropAccepted(QAbstractItemView* target, QObject* source, const QPoint& pos) const;
    // Performs the drop; returns whether it was accepted. The add of a list
    // source runs once control is back in the event loop, after the platform's
    // drag has ended, since it may show message boxes.
    bool dropOn(QAbstractItemView* target, QObject* source, const QPoint& pos);

public slots:
    void efLabelChange(const QString& text);
    void efCapacityChange();
    void efCapacityInputError();
    void PageControlChange(int index);

signals:
    // Emitted on every refresh of the free-space display.
    void freeSpaceRefreshed();
    // Space on a CD view: the View command.
    void viewRequested();
    // For the details panel: the first selected row's ID (empty: none) / the
    // selected node's ID (empty: none).
    void cdListSelectionChanged(const QByteArray& firstSelectedId);
    void cdTreeSelectionChanged(const QByteArray& nodeId);
    void viewModeChanged(lorvo::ViewMode mode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TreeState {
        CDNode* selected = nullptr;
        QSet<const CDNode*> expanded;
    };

    void setUpList(int index);
    void setUpTree(int index);
    void onListSelectionChanged(int index);
    void onTreeSelectionChanged(int index);

    QSet<QByteArray> selectedIds(int index) const;
    void reloadList(int index, const QSet<QByteArray>& keepSelected);
    TreeState saveTree(int index) const;
    // Reloads the tree model and gives back the expansion and (when its node
    // still lives) the selection of the saved state.
    void reloadTree(int index, const TreeState& state);

    void showFreeSpace(std::optional<qint64> free, qint64 capacityUnits);
    void updateCapacityBar(std::optional<qint64> usedUnits, qint64 capacityUnits);

    int viewIndex(QObject* view, bool* isTree) const; // -1 when not a CD view
    int treeIndexOf(QObject* view) const;

    CDSetWidgets m_w;
    Dialogs& m_dialogs;
    char m_sep;
    ViewMode m_mode = ViewMode::List;
    std::array<std::unique_ptr<DesignedCD>, kCDCount> m_cds;
    std::array<CDListModel*, kCDCount> m_listModels{};
    std::array<CDTreeModel*, kCDCount> m_treeModels{};
    std::map<QString, std::function<void(QAbstractItemView*)>> m_dragSources;
    std::array<QByteArray, kCDCount> m_treeSelectedId; // follows each tree's selection
    std::vector<QPointer<QAbstractItemView>> m_views;  // the six views, which may go first
    QPalette m_barPalette;                             // the capacity bar's own colours, back when no longer over
};

} // namespace lorvo
