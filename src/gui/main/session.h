#pragma once
// The program's run around its main window: what follows once the window is
// up, and what a normal end does. Shared by main() and the tests that start
// the program as a child process.
#include <QStringList>

namespace lorvo {

class CDJournal;
class TfrmMain;

// Once the window is up, in this order: offers back the CDs of a session that
// ended without a normal end (one question; a journal that cannot be read is
// reported once and set aside, never stopping the start), starts this
// program's own journal, then opens the files named on the command line.
void startSession(TfrmMain& window, CDJournal& journal, const QStringList& files);

// A normal end (the window closed after its question): the journal goes.
void endSession(CDJournal& journal);

} // namespace lorvo
