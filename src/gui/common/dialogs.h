#pragma once
// Every message box, question, input box, file dialog and the system beep go
// through this service, so tests can script the answers and see what was shown.
#include <QString>
#include <optional>

class QWidget;

namespace lorvo {

class FileError;

inline constexpr const char* kAppTitle = "Lorvo Client";

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void beep() = 0;
    // Error box titled "Lorvo Client" with an error icon and OK; a detail (such
    // as the system's reason) is shown below the text.
    virtual void error(QWidget* parent, const QString& text, const QString& detail = QString()) = 0;
    // The one way a file that could not be opened or read is told: an error
    // box with the file's name and the system's description.
    void fileError(QWidget* parent, const FileError& failure);
    // Warning box titled "Lorvo Client" with a warning icon and OK.
    virtual void warning(QWidget* parent, const QString& text) = 0;
    // Information box (About) with OK.
    virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
    // The About box: the text, a link to the home page, OK and "About Qt".
    // Unless overridden, an information box with the link as the text's last line.
    virtual void about(QWidget* parent, const QString& title, const QString& text, const QString& homepage);
    // Confirmation with Yes and No; true for Yes.
    virtual bool confirm(QWidget* parent, const QString& text) = 0;
    // The same with Yes as the answer Enter gives: for a question whose No
    // throws work away.
    virtual bool confirmYesByDefault(QWidget* parent, const QString& text) { return confirm(parent, text); }
    // Input box; nothing when cancelled.
    virtual std::optional<QString> input(QWidget* parent, const QString& caption, const QString& prompt,
                                         const QString& initial) = 0;
    // Open dialog for an existing file; empty when cancelled.
    virtual QString openFile(QWidget* parent, const QString& title, const QString& filter) = 0;
    // Save dialog that asks before replacing and appends defaultSuffix to a
    // name typed without one; empty when cancelled. proposedName is offered as
    // the file name: a bare name in the last folder used, a path in its own folder.
    virtual QString saveFile(QWidget* parent, const QString& title, const QString& filter, const QString& defaultSuffix,
                             const QString& proposedName) = 0;
    // A file chosen in a file dialog was opened or saved: the dialogs start in
    // its folder next time. A choice that failed is not remembered, so a
    // folder that could not be written to (or read) is not offered again.
    virtual void fileUsed(const QString& /*path*/) {}
};

// What the save dialog offers for a CD: its label made fit for a file name on
// every system, with the ".lrv" extension, in the folder of the CD's file when
// it has one. A label with nothing usable gives no name.
QString proposedSavePath(const QString& cdFileName, const QString& label);

// Turns the program's "description|pattern[;pattern]|..." filter text into
// Qt's "description (patterns)" lines joined by ";;". Where file names are
// case-sensitive, each letter of a pattern matches either case, so files show
// whatever the case of their extension:
// "Saved CD (*.LRV)|*.lrv" -> "Saved CD (*.LRV) (*.[lL][rR][vV])".
// A text without '|' is returned unchanged.
QString toQtFilter(const QString& filter);

// The real one: QMessageBox, QInputDialog, QFileDialog, QApplication::beep().
// The file dialogs start in the folder of the last file opened or saved with
// them, kept in the settings under one key; nothing else is stored there.
class RealDialogs final : public Dialogs {
public:
    // settingsFile: an INI file to keep the folder in; empty: the program's own settings.
    explicit RealDialogs(QString settingsFile = {});

    // Where the file dialogs start: the last folder used while it still exists,
    // else the user's documents folder.
    QString startFolder() const;

    void beep() override;
    void error(QWidget* parent, const QString& text, const QString& detail = QString()) override;
    void warning(QWidget* parent, const QString& text) override;
    void information(QWidget* parent, const QString& title, const QString& text) override;
    void about(QWidget* parent, const QString& title, const QString& text, const QString& homepage) override;
    bool confirm(QWidget* parent, const QString& text) override;
    bool confirmYesByDefault(QWidget* parent, const QString& text) override;
    std::optional<QString> input(QWidget* parent, const QString& caption, const QString& prompt,
                                 const QString& initial) override;
    QString openFile(QWidget* parent, const QString& title, const QString& filter) override;
    QString saveFile(QWidget* parent, const QString& title, const QString& filter, const QString& defaultSuffix,
                     const QString& proposedName) override;
    void fileUsed(const QString& path) override;

private:
    QString m_settingsFile;
};

} // namespace lorvo
