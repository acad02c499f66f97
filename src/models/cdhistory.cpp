#include "models/cdhistory.h"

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

void CDContentStep::redo()
{
    // The edit itself already ran when the step was pushed.
    if (std::exchange(m_done, false))
        return;
    m_target.restoreStep(m_index, m_after, m_before);
}

} // namespace lorvo
