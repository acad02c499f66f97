#pragma once
// The Find window: looks titles up by name across the whole catalogue,
// software titles or melodies, and adds the chosen hits to the designed CD
// that is current in the main window. Non-modal; every Find command opens a
// new one, and each adds its own selection. It belongs to the application,
// not to the main window, and is destroyed when closed.
#include "core/catalogue/catalogue.h"
#include "core/cds/designedcd.h"
#include "core/search/titlesearch.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QToolBar;

namespace lorvo {

class Dialogs;
class FindResultsModel;
class TitleListView;

class TfrmFind : public QMainWindow {
    Q_OBJECT
public:
    // Adds titles to the designed CD that is current in the main window, with
    // every check and message of the main window's add.
    using AddTitles = std::function<void(const std::vector<CDRow>&)>;

    enum Type { Software = 0, Melody = 1 };

    TfrmFind(const Catalogue& catalogue, Dialogs& dialogs, char decimalSeparator, AddTitles addTitles,
             QWidget* parent = nullptr);
    ~TfrmFind() override;

    FindResultsModel* resultsModel() const { return m_model; }
    TitleListView* resultsList() const { return m_lvResult; }
    Type type() const;

    // The selected rows of the results list in display order, as a designed
    // CD holds them.
    std::vector<CDRow> selectedTitles() const;
    // A command of the main window offered here too: its keys work in this
    // window and the results list's menu shows it after Add.
    void shareCommand(QAction* command);

    // The searches: fill the results list and return the number of rows
    // listed; nothing when a catalogue file failed (the error box has been
    // shown and the rows found before the failure stay listed).
    std::optional<int> softwareSearch(const QString& text, bool fromStart);
    std::optional<int> melodySearch(const QString& text, bool fromStart);

public slots:
    // Runs the search of the chosen type with the title text (Find button,
    // Enter in the title field). An empty text changes nothing.
    void btnFindClick();
    // The type changed: the results go, the Album column shows for melodies.
    void rgTypeClick();
    // Adds the selected rows to the current designed CD (Add button, double
    // click or Enter on the results).
    void btnAddClick();
    // A header click: sorts by that column.
    void lvResultColumnClick(int column);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildLayout();
    std::optional<int> search(FoundTitle::Kind kind, const QString& text, bool fromStart);

    Catalogue m_catalogue;
    Dialogs& m_dialogs;
    char m_sep;
    AddTitles m_addTitles;
    std::vector<QPointer<QAction>> m_sharedCommands; // owned by the main window
    bool m_centred = false;

    FindResultsModel* m_model = nullptr;
    QLineEdit* m_efTitle = nullptr;
    QButtonGroup* m_rgType = nullptr;
    QAction* m_btnFind = nullptr;
    QAction* m_btnAdd = nullptr;
    QAction* m_btnMatch = nullptr;
    TitleListView* m_lvResult = nullptr;
    QLabel* m_lblItems = nullptr;
};

} // namespace lorvo
