#pragma once
// The designed CDs on screen: the page control with a list and a tree per CD,
// and a panel of the current CD's fields (volume label, capacity, client name,
// free space and the capacity bar) that the window places where it wants it.
// It owns the CD set and every widget that shows it; the window talks to it
// through the commands and signals below, never to its inner widgets.
#include "core/cds/designedcd.h"
#include "core/cds/editrules.h"
#include "core/savedcd/savedcdreader.h"
#include "core/savedcd/savedcdwriter.h"
#include "models/cdhistory.h"

#include <QDate>
#include <QPalette>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QProgressBar;
class QStackedWidget;
class QTabWidget;
class QUndoGroup;
class QUndoStack;

namespace lorvo {

class CDSet;
class CDView;
struct AddReport;
class Dialogs;
class TIntegerEdit;
struct TitleRows;

class CDSetWidget : public QWidget, private CDHistoryTarget {
    Q_OBJECT
public:
    static constexpr int kCDCount = 3;

    CDSetWidget(Dialogs& dialogs, char decimalSeparator, qint32 defaultCapacity, QWidget* parent = nullptr);
    ~CDSetWidget() override;

    // The current CD's fields, to be placed by the window.
    QWidget* fieldsPanel() const { return m_fields; }

    const CDSet& cdSet() const { return *m_set; }
    int currentIndex() const;
    // Makes CD index the current one, as a click on its tab does.
    void setCurrentIndex(int index);
    ViewMode viewMode() const;
    const DesignedCD& cd(int index) const;
    // The current selections of CD index's views.
    std::vector<int> selectedRows(int index) const; // ascending
    CDNode* selectedNode(int index) const;          // null when none
    void selectRows(int index, const std::vector<int>& rows);
    void selectNode(int index, const CDNode* node);

    // Each CD's own history of edits; the group's active stack is the current
    // tab's, so undo and redo actions made from the group follow the tabs.
    QUndoGroup* history() const { return m_history; }
    QUndoStack* historyOf(int index) const { return m_histories[size_t(index)]; }
    // The tab's tooltip while the CD has edits not written to its file.
    static QString unsavedHint();

    // What the Save and Open commands need.
    QByteArray client() const;
    SaveResult saveCD(int index, const QString& path, QDate date);
    void loadCD(int index, const LoadedCD& loaded, const QString& path);
    void forgetFileName(int index);
    // Puts back CD index, still empty, from the journal of a session that
    // ended abnormally: loaded as Open loads (its titles checked against the
    // catalogue before), its rows in the order they had under `comparison`,
    // its directories numbered on from `directoryCounter`; the history starts
    // afresh, and the CD shows as unsaved when `unsaved`.
    void restoreCD(int index, const LoadedCD& loaded, const QString& path, Comparison comparison, int directoryCounter,
                   bool unsaved);
    // The file-name panel of the status bar shows path.
    void showFileName(const QString& path);

    // The commands of the context menus of the CD lists and trees (the
    // window's actions, a null entry for a separator); their "Sort by" items
    // come from the lists' columns.
    void setMenuCommands(std::vector<QAction*> listCommands, std::vector<QAction*> treeCommands);

public slots:
    // The add routine of every window; nothing at all for no candidates.
    // Adds under the add rules; in tree mode AddTarget::Keep puts them all in
    // the selected directory, which stays selected.
    void addTitles(const std::vector<lorvo::CDRow>& candidates,
                   lorvo::AddTarget targetRule = lorvo::AddTarget::FollowAdded);
    void removeSelected();
    void newCD();
    void setViewMode(lorvo::ViewMode mode);
    void createDirectory();
    // Starts renaming the selected node of the current CD's tree in place, as
    // F2 does (the root and directories only).
    void renameSelected();
    // Makes the CD `step` tabs on (or back) current, round the three.
    void showNextCD(int step);
    // At exit: the trees give back their nodes.
    void releaseTrees();

signals:
    void viewRequested();                                           // Space on a CD view
    void cdListSelectionChanged(const QByteArray& firstSelectedId); // empty: none
    void cdTreeSelectionChanged(const QByteArray& nodeId);          // empty: none
    void viewModeChanged(lorvo::ViewMode mode);
    void fileNameShown(const QString& path); // for the status bar's second panel
    // The free space of CD index, the current one, was worked out and shown
    // (nothing when it cannot be); after a change of its titles, of its
    // capacity, or of the current CD.
    void freeSpaceRefreshed(int index, std::optional<qint64> freeUnits);
    // The titles of CD index changed (a free-space refresh follows for the current CD).
    void titlesChanged(int index);

private:
    void buildPages();
    void buildFields();
    void setUpList(int index);
    void setUpTree(int index);

    void titlesDropped(int index, const TitleRows& payload, Qt::DropAction action);
    // Titles (a tree's: a node with everything under it) dragged from another
    // of the CDs onto CD index: added there by the rules of the add, and in a
    // move taken off the CD they came from as far as they went on. Each CD
    // records its own step.
    void takeTitles(int index, const TitleRows& payload, bool move);
    void takeFromSource(const TitleRows& payload, const AddReport& report, bool branch);
    // After an add to CD index: the new selection, the opened tree and the step.
    void finishAdd(int index, const AddReport& report, const QString& step, CDSnapshot before);
    void showRefusals(const AddReport& report);
    void nodeDropped(int index, CDNode* node, CDNode* target);
    bool nodeRenamed(int index, CDNode* node, const QString& text);
    void columnClicked(int index, int column);
    void pageChanged(int index);
    void labelEdited(const QString& text);
    void showLabel(int index);
    void onListSelectionChanged(int index);
    void onTreeSelectionChanged(int index);

    // Every edit of a CD runs between snapshot() and recordStep(), which pushes
    // one step onto the CD's history when anything changed. A further edit
    // (renaming a node, for one) takes part in the history the same way.
    CDSnapshot snapshot(int index) const;
    CDSelection selection(int index) const;
    void applySelection(int index, const CDSelection& selection);
    void recordStep(int index, const QString& text, CDSnapshot before);
    void restoreStep(int index, const CDSnapshot& to, const CDSnapshot& from) override;
    void restoreLabel(int index, const QByteArray& label) override;
    void restoreCapacity(int index, const qint32& capacity) override;
    void capacityEdited();

    void expandTo(int index, const CDNode* node);
    void expandAll(int index);
    void refreshFreeSpace();
    void updateCapacityBar(std::optional<qint64> usedUnits, qint64 capacityUnits);

    Dialogs& m_dialogs;
    std::unique_ptr<CDSet> m_set;
    QTabWidget* m_pages = nullptr;
    std::array<QStackedWidget*, kCDCount> m_stacks{};
    std::array<CDView*, kCDCount> m_lists{};
    std::array<CDView*, kCDCount> m_trees{};
    QWidget* m_fields = nullptr;
    QLineEdit* m_efLabel = nullptr;
    TIntegerEdit* m_efCapacity = nullptr;
    QLineEdit* m_efClient = nullptr;
    QLabel* m_lblFree = nullptr;
    QProgressBar* m_capacityBar = nullptr;
    QPalette m_barPalette;         // the bar's own colours, back when no longer over
    bool m_quietFreeSpace = false; // a command refreshes once at its end
    QUndoGroup* m_history = nullptr;
    std::array<QUndoStack*, kCDCount> m_histories{};
    bool m_replaying = false; // an undo or redo is putting a CD back: no new step
    // What the selection signals last told of each CD's list and tree.
    std::array<QByteArray, kCDCount> m_shownListId;
    std::array<const CDNode*, kCDCount> m_shownNode{};
    std::vector<QAction*> m_listCommands;
    std::vector<QAction*> m_treeCommands;
};

} // namespace lorvo
