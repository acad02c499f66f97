#pragma once
// The three designed CDs with their per-CD state, the client name and the view
// mode, without any widget. Every change goes through core's rules here and
// reaches the list and tree models row by row; the signals tell the widgets
// what else to show (free space, label, file name).
#include "core/cds/cdstate.h"
#include "core/cds/designedcd.h"
#include "core/cds/editrules.h"
#include "core/savedcd/savedcdreader.h"
#include "core/savedcd/savedcdwriter.h"

#include <QDate>
#include <QObject>
#include <array>
#include <memory>
#include <optional>

namespace lorvo {

class CDListModel;
class CDTreeModel;

class CDSet : public QObject {
    Q_OBJECT
public:
    static constexpr int kCDCount = 3;

    // Every CD starts with the default capacity, label "Untitled<n>", no file
    // name and a tree of one root.
    CDSet(char decimalSeparator, qint32 defaultCapacity, QObject* parent = nullptr);
    ~CDSet() override;

    static QByteArray defaultLabel(int index); // "Untitled1".."Untitled3"
    static bool isIndex(int index) { return index >= 0 && index < kCDCount; }

    char decimalSeparator() const { return m_sep; }
    // What this set's drags carry to name it (TitleRows::sourceSet): random,
    // so two windows, even of two processes, never take each other's for their own.
    quint64 dragKey() const { return m_dragKey; }
    const DesignedCD& cd(int index) const { return *m_cds[size_t(index)]; }
    CDListModel* listModel(int index) const { return m_listModels[size_t(index)].get(); }
    CDTreeModel* treeModel(int index) const { return m_treeModels[size_t(index)].get(); }

    // The one client name of all three CDs (8-bit text).
    const QByteArray& client() const { return m_client; }
    void setClient(const QByteArray& client);

    ViewMode viewMode() const { return m_mode; }
    void setViewMode(ViewMode mode);

    // Capacity minus the sizes, or why there is none.
    SizeAmount freeSpace(int index) const;

    AddReport add(int index, const std::vector<CDRow>& candidates, CDNode* selected,
                  AddTarget targetRule = AddTarget::FollowAdded);
    // A node of another CD's tree with everything under it (AddBranchToCD).
    AddReport addBranch(int index, const std::vector<CDStateNode>& branch, const std::vector<CDRow>& rows,
                        CDNode* selected);
    // What a move took from the branch under top (removeMovedBranch): how many nodes went.
    size_t removeMovedBranch(int index, CDNode* top, const std::vector<bool>& placed);
    void removeRows(int index, const std::vector<int>& rows);
    bool removeNode(int index, CDNode* node);
    // New: no rows, a lone root, the default label, no file name.
    void clear(int index);
    // The label, also the root's text; a label set here keeps its length.
    void setLabel(int index, const QByteArray& label);
    void setCapacity(int index, qint32 capacity);
    void setFileName(int index, const QString& path);
    // The next directory made is numbered after `counter` at least.
    void raiseDirectoryCounter(int index, int counter);
    // Makes cmp the comparison in force; the error text when a size is not a number.
    std::optional<QString> sort(int index, Comparison cmp);
    DirectoryResult createDirectory(int index, CDNode* selected, QByteArrayView typedName);
    // A node dropped on another of the same tree; false when the rules refuse it.
    bool moveNode(int index, CDNode* node, CDNode* target);
    // A node renamed in place: the root's text becomes the label (of any
    // length), a directory takes the text unless the name is taken under its
    // parent. False when the rename is abandoned.
    bool renameNode(int index, CDNode* node, const QByteArray& text);

    // The CD's content as plain data, and the way back to it: rows and tree
    // are put back as they were in `to`; label, capacity and file name only
    // where `to` and `from` differ, so a field changed by something that is
    // not taken back (a Save naming the file) keeps its newer value.
    CDState state(int index) const { return captureState(cd(index)); }
    void restore(int index, const CDState& to, const CDState& from);

    // At exit: every tree releases its nodes (the CDs show nothing after it).
    void releaseTrees();

    // Save: writes the file (sorting by CD name, then by title on success) and
    // takes the path as the CD's file name on success.
    SaveResult save(int index, const QString& path, QDate date);
    // Open: the loaded CD replaces the content, label, capacity and client,
    // and the path becomes its file name.
    void load(int index, const LoadedCD& loaded, const QString& path);

signals:
    void contentChanged(int index); // rows (and so the free space) changed
    void labelChanged(int index);
    void capacityChanged(int index);
    void fileNameChanged(int index);
    void clientChanged();
    void viewModeChanged(lorvo::ViewMode mode);

private:
    DesignedCD& edit(int index) { return *m_cds[size_t(index)]; }

    char m_sep;
    quint64 m_dragKey;
    ViewMode m_mode = ViewMode::List;
    QByteArray m_client = "No Name";
    std::array<std::unique_ptr<DesignedCD>, kCDCount> m_cds;
    // Declared after the CDs: the models go first, then what they observe.
    std::array<std::unique_ptr<CDListModel>, kCDCount> m_listModels;
    std::array<std::unique_ptr<CDTreeModel>, kCDCount> m_treeModels;
};

} // namespace lorvo
