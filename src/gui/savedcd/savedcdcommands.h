#pragma once
// The Save, Save All and Open commands and files dropped on the main window.
// The file format is core's (savedcdwriter.h, savedcdreader.h); this class
// asks for file names, shows the warnings and errors, and hands what was
// saved or loaded to the CD set.
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace lorvo {

class Catalogue;
class CDSetWidget;
class Dialogs;

class SavedCDCommands : public QObject {
    Q_OBJECT
public:
    // clock gives the date written into saved files.
    SavedCDCommands(CDSetWidget& cds, Dialogs& dialogs, const Catalogue& catalogue, std::function<QDate()> clock,
                    char decimalSeparator, QObject* parent = nullptr);

    // Filter of both file dialogs, in the dialogs service's notation.
    static QString fileFilter();
    // The extension of a path as a drop sees it: the text from the last "."
    // on, empty when a path or drive separator follows that point.
    static QString extensionOf(const QString& path);

    // The path of the last .lrv file taken from a drop (empty before any).
    const QString& droppedFile() const { return m_droppedFile; }

public slots:
    // Save: the current CD.
    void save();
    // Save All: CDs 1, 2 and 3 in this order, whatever tab is current; the
    // status bar keeps what it shows.
    void saveAll();
    // Open: asks for a file and loads it into the current CD.
    void open();
    // Loads path into the current CD; true when it loaded.
    bool openFile(const QString& path);
    // Files dropped on the main window: only the first counts, and only when
    // it is a saved-CD file.
    void filesDropped(const QStringList& paths);
    // The saved-CD files named at start, each read as a dropped file is: a name
    // without the saved-CD extension is passed over, and each file that loads
    // takes the next of CDs 1, 2 and 3, so a file that fails uses up no CD.
    // Its boxes name the file. Files left over when the CDs are full are named
    // in one message. CD 1 is the current CD afterwards.
    void openStartFiles(const QStringList& paths);

private:
    enum class Naming { Silent, NameTheFile };
    // Loads path into the current CD; with NameTheFile every box it shows
    // names the file.
    bool load(const QString& path, Naming naming);
    // Whether a drop or the command line takes path for a saved CD.
    static bool isSavedCDName(const QString& path);
    // Writes CD index, asking for a name when it has none; returns the path
    // written, empty when nothing was written.
    QString saveCD(int index);
    CDSetWidget& m_cds;
    Dialogs& m_dialogs;
    const Catalogue& m_catalogue;
    std::function<QDate()> m_clock;
    char m_sep;
    QString m_droppedFile;
};

} // namespace lorvo
