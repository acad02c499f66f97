/*
 * Stands in for real dialog boxes: every box call is stored through record(), and a question takes
 * its answer from the queue for its kind, so no window opens and nothing waits for a user. Tests
 * queue answers first, run the code under test, then read the stored calls back. The four queues
 * are independent, so answers keep their order within a kind but not across kinds. Running out of
 * answers is no error here: the question returns its cancel value and the stored call shows it.
 */
#include "tests/support/gui/scripteddialogs.h"

#include <QGuiApplication>

namespace lorvo::test {

QStringList ScriptedDialogs::kinds() const
{
    QStringList out;
    for (const DialogCall& c : m_calls)
        out << c.kind;
    return out;
}

QStringList ScriptedDialogs::texts(const QString& kind) const
{
    QStringList out;
    for (const DialogCall& c : m_calls)
        if (c.kind == kind)
            out << c.text;
    return out;
}

QList<DialogCall> ScriptedDialogs::unanswered() const
{
    QList<DialogCall> out;
    for (const DialogCall& c : m_calls)
        if (!c.answered)
            out << c;
    return out;
}

qsizetype ScriptedDialogs::pendingAnswers() const
{
    // Zero at the end of a test means that no scripted answer was left over.
    return m_confirms.size() + m_inputs.size() + m_openFiles.size() + m_saveFiles.size();
}

void ScriptedDialogs::clear()
{
    m_calls.clear();
    m_confirms.clear();
    m_inputs.clear();
    m_openFiles.clear();
    m_saveFiles.clear();
    m_lastFilter.clear();
    m_lastSuffix.clear();
    m_lastProposal.clear();
    m_usedFiles.clear();
}

void ScriptedDialogs::record(DialogCall call)
{
    // Sampled at the moment of the call, because the override cursor may be gone by the time the
    // test looks at the list.
    call.busyCursor = QGuiApplication::overrideCursor() != nullptr;
    m_calls.append(std::move(call));
}

QList<DialogCall> ScriptedDialogs::underBusyCursor() const
{
    QList<DialogCall> out;
    for (const DialogCall& c : m_calls)
        if (c.busyCursor)
            out << c;
    return out;
}

void ScriptedDialogs::beep()
{
    record({.kind = QStringLiteral("beep")});
}

void ScriptedDialogs::error(QWidget*, const QString& text, const QString& detail)
{
    record({QStringLiteral("error"), QString::fromLatin1(kAppTitle), text, true, detail});
}

void ScriptedDialogs::warning(QWidget*, const QString& text)
{
    record({.kind = QStringLiteral("warning"), .title = QString::fromLatin1(kAppTitle), .text = text});
}

void ScriptedDialogs::information(QWidget*, const QString& title, const QString& text)
{
    record({.kind = QStringLiteral("information"), .title = title, .text = text});
}

bool ScriptedDialogs::confirm(QWidget*, const QString& text)
{
    // Tested before dequeue(), which must not run on an empty queue and would itself empty a queue
    // of one. With a single true queued, the first call returns true and the second returns false,
    // marked unanswered.
    const bool answered = !m_confirms.isEmpty();
    record({.kind = QStringLiteral("confirm"),
            .title = QString::fromLatin1(kAppTitle),
            .text = text,
            .answered = answered});
    return answered ? m_confirms.dequeue() : false;
}

std::optional<QString> ScriptedDialogs::input(QWidget*, const QString& caption, const QString& prompt, const QString&)
{
    const bool answered = !m_inputs.isEmpty();
    record({.kind = QStringLiteral("input"), .title = caption, .text = prompt, .answered = answered});
    // A queued nullopt is a scripted cancel: the caller gets the same result as from an empty
    // queue, but the call counts as answered.
    return answered ? m_inputs.dequeue() : std::nullopt;
}

QString ScriptedDialogs::openFile(QWidget*, const QString& title, const QString& filter)
{
    m_lastFilter = filter;
    const bool answered = !m_openFiles.isEmpty();
    record({.kind = QStringLiteral("open"), .title = title, .text = filter, .answered = answered});
    return answered ? m_openFiles.dequeue() : QString();
}

QString ScriptedDialogs::saveFile(QWidget*, const QString& title, const QString& filter, const QString& defaultSuffix,
                                  const QString& proposedName)
{
    m_lastFilter = filter;
    m_lastSuffix = defaultSuffix;
    m_lastProposal = proposedName;
    const bool answered = !m_saveFiles.isEmpty();
    record({.kind = QStringLiteral("save"), .title = title, .text = filter, .answered = answered});
    return answered ? m_saveFiles.dequeue() : QString();
}

} // namespace lorvo::test
