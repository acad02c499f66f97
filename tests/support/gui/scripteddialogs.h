#pragma once
// A Dialogs double for tests: records every call in order and answers from
// queues. A question asked with nothing queued answers No / cancel and is
// marked unanswered, so a test can notice a box it did not expect.
#include "gui/common/dialogs.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

namespace lorvo::test {

struct DialogCall {
    QString kind = {}; // "beep", "error", "warning", "information", "confirm", "input", "open", "save"
    QString title = {};
    QString text = {};
    bool answered = true;    // false: a question that found nothing queued
    QString detail = {};     // error boxes: the text shown below the message
    bool busyCursor = false; // an override (busy) cursor was up when it showed
};

class ScriptedDialogs : public Dialogs {
public:
    void queueConfirm(bool yes) { m_confirms.enqueue(yes); }
    void queueInput(std::optional<QString> answer) { m_inputs.enqueue(std::move(answer)); }
    void queueOpenFile(QString path) { m_openFiles.enqueue(std::move(path)); }
    void queueSaveFile(QString path) { m_saveFiles.enqueue(std::move(path)); }

    const QList<DialogCall>& calls() const { return m_calls; }
    // The kinds of all calls, in order ("beep", "error", ...).
    QStringList kinds() const;
    // The texts of the calls of one kind, in order.
    QStringList texts(const QString& kind) const;
    // Calls that asked a question nobody had queued an answer for.
    QList<DialogCall> unanswered() const;
    // Calls made while an override cursor was up: a box must never show under the busy cursor.
    QList<DialogCall> underBusyCursor() const;
    // Answers still waiting in the queues.
    qsizetype pendingAnswers() const;
    // Forgets the recorded calls and the queued answers.
    void clear();

    // Last parameters of the file dialogs, for tests of filters and suffixes.
    QString lastFilter() const { return m_lastFilter; }
    QString lastDefaultSuffix() const { return m_lastSuffix; }
    // The name the last save dialog proposed.
    QString lastProposedName() const { return m_lastProposal; }
    // The files reported opened or saved through the file dialogs, in order.
    const QStringList& usedFiles() const { return m_usedFiles; }

    void beep() override;
    void error(QWidget* parent, const QString& text, const QString& detail = QString()) override;
    void warning(QWidget* parent, const QString& text) override;
    void information(QWidget* parent, const QString& title, const QString& text) override;
    bool confirm(QWidget* parent, const QString& text) override;
    std::optional<QString> input(QWidget* parent, const QString& caption, const QString& prompt,
                                 const QString& initial) override;
    QString openFile(QWidget* parent, const QString& title, const QString& filter) override;
    QString saveFile(QWidget* parent, const QString& title, const QString& filter, const QString& defaultSuffix,
                     const QString& proposedName) override;
    void fileUsed(const QString& path) override { m_usedFiles << path; }

private:
    void record(DialogCall call);

    QList<DialogCall> m_calls;
    QQueue<bool> m_confirms;
    QQueue<std::optional<QString>> m_inputs;
    QQueue<QString> m_openFiles;
    QQueue<QString> m_saveFiles;
    QString m_lastFilter;
    QString m_lastSuffix;
    QString m_lastProposal;
    QStringList m_usedFiles;
};

} // namespace lorvo::test
