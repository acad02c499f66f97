/*
 * Undo steps for the edits of one designed CD: its content, its volume label and its capacity.
 * Each step keeps the CD's index and the state before and after, and hands one of them to the
 * CDHistoryTarget, which does the actual restoring and must outlive the steps.
 */
#include "gui/cds/cdhistory.h"

#include <utility>

namespace lorvo {

CDContentStep::CDContentStep(CDHistoryTarget& target, int index, const QString& text, CDSnapshot before,
                             CDSnapshot after)
    : QUndoCommand(text), m_target(target), m_index(index), m_before(std::move(before)), m_after(std::move(after))
{
}

void CDContentStep::undo()
{
    m_target.restoreStep(m_index, m_before, m_after);
}

// QUndoStack calls redo() on push as well, so the first call is swallowed and only later ones
// restore.
void CDContentStep::redo()
{
    // The edit itself already ran when the step was pushed.
    if (std::exchange(m_done, false))
        return;
    // The same call as in undo() with the two states swapped: first the one to reach, then the one
    // being left.
    m_target.restoreStep(m_index, m_after, m_before);
}

CDLabelStep::CDLabelStep(CDHistoryTarget& target, int index, QByteArray before, QByteArray after)
    : QUndoCommand(QStringLiteral("Volume Label")), m_target(target), m_index(index), m_before(std::move(before)),
      m_after(std::move(after))
{
}

bool CDLabelStep::mergeWith(const QUndoCommand* other)
{
    // The cast relies on QUndoStack offering only commands with the same id() for merging.
    const auto* next = static_cast<const CDLabelStep*>(other);
    if (next->m_index != m_index)
        return false;
    // The older step keeps its own start: A to B followed by B to C becomes A to C, undone in one
    // go.
    m_after = next->m_after;
    // Typed back to where it started: no step at all.
    setObsolete(m_after == m_before);
    return true;
}

void CDLabelStep::undo()
{
    m_target.restoreLabel(m_index, m_before);
}

void CDLabelStep::redo()
{
    m_target.restoreLabel(m_index, m_after);
}

CDCapacityStep::CDCapacityStep(CDHistoryTarget& target, int index, qint32 before, qint32 after)
    : QUndoCommand(QStringLiteral("Capacity")), m_target(target), m_index(index), m_before(before), m_after(after)
{
}

bool CDCapacityStep::mergeWith(const QUndoCommand* other)
{
    const auto* next = static_cast<const CDCapacityStep*>(other);
    if (next->m_index != m_index)
        return false;
    m_after = next->m_after;
    // An obsolete step is removed by the stack: 650 to 700 and back to 650 leaves nothing to undo.
    setObsolete(m_after == m_before);
    return true;
}

void CDCapacityStep::undo()
{
    m_target.restoreCapacity(m_index, m_before);
}

void CDCapacityStep::redo()
{
    m_target.restoreCapacity(m_index, m_after);
}

} // namespace lorvo
