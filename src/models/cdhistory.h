#pragma once
// The steps of a designed CD's history. A step that reshapes the CD (add,
// remove, New, Open, a new directory, a move) keeps the CD's content before and
// after it as plain data, with the client name and the selections; label and
// capacity steps keep only the two values, and a run of typing in one field
// becomes one step.
#include "core/cds/cdstate.h"

#include <QByteArray>
#include <QUndoCommand>
#include <vector>

namespace lorvo {

class CDSet;

// What the views of one CD had selected: the list's rows by ID, the tree's
// node by its place in tree order (-1: none).
struct CDSelection {
    std::vector<QByteArray> rowIds;
    int node = -1;
    bool operator==(const CDSelection&) const = default;
};

struct CDSnapshot {
    CDState state;
    QByteArray client;
    CDSelection selection;
};

// The side that puts a CD back on screen: content through the CD set, then
// the selection in the views. Of label, capacity, file name and client only
// what differs between `to` and `from` is put back.
class CDHistoryTarget {
public:
    virtual ~CDHistoryTarget() = default;
    virtual void restoreStep(int index, const CDSnapshot& to, const CDSnapshot& from) = 0;
    virtual void restoreLabel(int index, const QByteArray& label) = 0;
    virtual void restoreCapacity(int index, const qint32& capacity) = 0;
};

// Pushed after its edit was made: the first redo does nothing.
class CDContentStep : public QUndoCommand {
public:
    CDContentStep(CDHistoryTarget& target, int index, const QString& text, CDSnapshot before, CDSnapshot after);
    void undo() override;
    void redo() override;

private:
    CDHistoryTarget& m_target;
    int m_index;
    CDSnapshot m_before;
    CDSnapshot m_after;
    bool m_done = true;
};

// A typed field of one CD (its label, its capacity): successive edits of the
// same CD merge into one step, and typing back to where it started leaves no
// step at all.
template <typename Value, int Id, void (CDHistoryTarget::*Restore)(int, const Value&)>
class CDFieldStep : public QUndoCommand {
public:
    static constexpr int kId = Id;
    CDFieldStep(const QString& text, CDHistoryTarget& target, int index, Value before, Value after)
        : QUndoCommand(text), m_target(target), m_index(index), m_before(std::move(before)), m_after(std::move(after))
    {
    }
    int id() const override { return kId; }
    bool mergeWith(const QUndoCommand* other) override
    {
        const auto* next = static_cast<const CDFieldStep*>(other);
        if (next->m_index != m_index)
            return false;
        m_after = next->m_after;
        setObsolete(m_after == m_before);
        return true;
    }
    void undo() override { (m_target.*Restore)(m_index, m_before); }
    void redo() override { (m_target.*Restore)(m_index, m_after); }

private:
    CDHistoryTarget& m_target;
    int m_index;
    Value m_before;
    Value m_after;
};

using CDLabelStep = CDFieldStep<QByteArray, 1801, &CDHistoryTarget::restoreLabel>;
using CDCapacityStep = CDFieldStep<qint32, 1802, &CDHistoryTarget::restoreCapacity>;

} // namespace lorvo
