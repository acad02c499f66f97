#pragma once
// The main window: the catalogue browser (categories, filtered and sortable
// software list), the three designed-CD tabs with their settings, the command
// bar and the status bar. It places the designed CDs (CDSetWidget) and runs
// their files through SavedCDCommands.
#include "core/catalogue/catalogue.h"
#include "core/cds/designedcd.h"
#include "core/text/ordering.h"

#include <QDate>
#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QStandardItemModel;
class QToolBar;
class QTreeView;

namespace lorvo {

class BestFillRunner;
class CDSetWidget;
class Dialogs;
class DetailsPanel;
class EarlyFill;
class SavedCDCommands;
class SoftwareListModel;
class TitleListView;
struct MelodyWindowContext;

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    // decimalSeparator '\0': the user's, read once from the system locale.
    TfrmMain(const QString& catalogueFolder, Dialogs& dialogs, std::function<QDate()> clock, QWidget* parent = nullptr,
             char decimalSeparator = '\0');
    ~TfrmMain() override;

    const Catalogue& catalogue() const { return m_catalogue; }
    Dialogs& dialogs() const { return m_dialogs; }
    QDate today() const { return m_clock(); }
    char decimalSeparator() const { return m_sep; }
    // The capacity every designed CD starts with (line 7 of info.txt; 0 when it could not be read).
    qint32 defaultCapacity() const { return m_defaultCapacity; }

    // The three designed CDs and the commands on their files.
    CDSetWidget* cdSet() const { return m_cdSet; }
    SavedCDCommands* savedCDs() const { return m_savedCDs.get(); }

    SoftwareListModel* softwareModel() const { return m_softwareModel; }
    TitleListView* softwareList() const { return m_lvMain; }
    QTreeView* categoryList() const { return m_lvCateg; }
    DetailsPanel* details() const { return m_details; }
    QAction* action(const QString& objectName) const;

    // The selected rows of the software list, in list order, as designed-CD rows.
    std::vector<CDRow> selectedSoftwareTitles() const;
    // The selected category's Id and Type; nothing when no category is selected.
    std::optional<TCategoryRecord> selectedCategory() const;
    // The software list's comparison in force (None until a header or sort button chose one).
    Comparison softwareComparison() const { return m_softwareComparison; }

    // Software list handlers, callable directly.
    void FillCategoryList();
    void FillSoftwareList(qint32 categoryId, const QString& filterText, bool fromStart);
    void sortSoftwareList(Comparison cmp);

signals:
    // Files dropped from the desktop shell onto the window (local paths, in drop order).
    void filesDropped(const QStringList& paths);
    // A category was chosen: the details panel shows the placeholder picture and no title's picture.
    void categoryChosen();

public slots:
    // Add: the software list's selected titles go to the current designed CD
    // (button, Enter, double click, a drop from the list on a CD view).
    virtual void addSelectedTitles();
    // Best Fill: of the selected titles of the software list (or of the Find
    // or Melodies window it was used in), the ones that fill the current CD best.
    void bestFillSelectedTitles();
    // View command (the View button, Space on the software list and on the CD
    // views): opens a Melodies window for the album selected in the software
    // list or on the current designed CD, or drops the View menu down when
    // both hold one.
    virtual void btnViewClick();
    // The View menu's items: a Melodies window for the album selected in the
    // software list / on the current designed CD.
    void pmiSoftwareListClick();
    void pmiDesignedCDClick();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    QWidget* buildLeftColumn();
    QWidget* buildRightColumn();
    void buildCommandBar(QToolBar* bar);
    void FormCreate();
    void FormClose();
    void readDefaultCapacity();
    // Starts reading the first category's rows when the catalogue is large.
    std::unique_ptr<EarlyFill> startEarlyFill();
    void applyMinimumSize();
    void wireDesignedCDs();
    void addHistoryActions();
    void addMenuCommands();
    void refreshFitMarks(int index, std::optional<qint64> freeUnits);
    void showHint(const QString& hint);

    void lvCategChange();
    void chooseFirstCategory();
    void lvMainChange();
    void efFilterChange();
    void btnMatchClick();
    void lvMainColumnClick(int column);
    void btnAboutClick();
    void refillSoftwareList();

    // What is selected on the current designed CD, for the View command.
    struct CDSelection;
    CDSelection currentCDSelection() const;
    // How a Melodies window reaches the catalogue and the designed CDs.
    MelodyWindowContext melodyWindowContext();

    Catalogue m_catalogue;
    Dialogs& m_dialogs;
    std::function<QDate()> m_clock;
    char m_sep;
    qint32 m_defaultCapacity = 0;
    Comparison m_softwareComparison = Comparison::None;
    bool m_centred = false;
    // A large catalogue's first category is chosen right after the window's
    // first paint (see FormCreate).
    bool m_firstCategoryAfterPaint = false;
    // Category.scl as read before the window was built, for a large
    // catalogue's early fill; FillCategoryList takes it once.
    std::optional<std::vector<TCategoryRecord>> m_earlyCategories;

    SoftwareListModel* m_softwareModel = nullptr;
    QStandardItemModel* m_categoryModel = nullptr;
    TitleListView* m_lvMain = nullptr;
    QTreeView* m_lvCateg = nullptr;
    QLineEdit* m_efFilter = nullptr;
    QAction* m_btnMatch = nullptr;
    DetailsPanel* m_details = nullptr;
    QLabel* m_hintPanel = nullptr;
    QMenu* m_popView = nullptr;
    QLabel* m_filePanel = nullptr; // the status bar's second panel: the current CD's file
    CDSetWidget* m_cdSet = nullptr;
    std::unique_ptr<SavedCDCommands> m_savedCDs;
    BestFillRunner* m_bestFill = nullptr; // owned by the CD set
    // The software codes on the CD the fit marks were last worked out for;
    // read again only when its titles change or another CD becomes current.
    int m_fitIndex = -1;
    std::vector<qint32> m_fitCodes;
};

} // namespace lorvo
