#include "gui/main/mainwindow.h"

#include "core/albums/albums.h"
#include "core/cds/cdtree.h"
#include "core/text/codec.h"
#include "core/text/numbers.h"
#include "core/text/scanthreads.h"
#include "gui/cds/bestfillrunner.h"
#include "gui/cds/cdsetwidget.h"
#include "gui/common/accessibility.h"
#include "gui/common/busycursor.h"
#include "gui/common/commands.h"
#include "gui/common/contextmenu.h"
#include "gui/common/dialogs.h"
#include "gui/common/focusring.h"
#include "gui/common/titlelistview.h"
#include "gui/common/typedtext.h"
#include "gui/common/widgetstyle.h"
#include "gui/main/appicon.h"
#include "gui/pictures/detailspanel.h"
#include "gui/pictures/picturebox.h"
#include "gui/savedcd/savedcdcommands.h"
#include "gui/windows/findwindow.h"
#include "gui/windows/infowindow.h"
#include "gui/windows/melodywindow.h"
#include "models/cdset.h"
#include "models/icons.h"
#include "models/softwarelistmodel.h"
#include "version/version.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUndoGroup>
#include <QUrl>
#include <QVBoxLayout>

namespace lorvo {

namespace {

constexpr int kClientWidth = 630;
constexpr int kClientHeight = 446;
constexpr int kMinFrameWidth = 631;
constexpr int kMinFrameHeight = 480;
// Frame of a typical desktop window, used until the real one is known.
constexpr int kAssumedFrameWidth = 8;
constexpr int kAssumedFrameHeight = 34;
constexpr int kFilterMaxLength = 58;
// From this size of Main.scl on (about 180 000 titles) listing the first
// category takes long enough that the window is better shown first.
constexpr qint64 kListAfterFirstPaintBytes = qint64(64) << 20;

// The commands of each list's context menu, in menu order ("": a separator).
constexpr const char* kSoftwareListMenu[] = {"btnAdd", "actBestFill", "btnView"};
constexpr const char* kSoftwareSortMenu[] = {"btnSortCodeAsc", "btnSortCodeDesc"};
constexpr const char* kCDListMenu[] = {"btnRemove", "btnView", "", "actUndo", "actRedo"};
constexpr const char* kCDTreeMenu[] = {"btnRemove", "btnView", "btnDir", "actRename", "", "actUndo", "actRedo"};

// Category list columns; Id and Type are kept as decimal texts like the rows show them.
enum CategoryColumn { CategoryName = 0, CategoryId = 1, CategoryType = 2 };

char systemDecimalSeparator()
{
    const QString point = QLocale::system().decimalPoint();
    // Number texts are 8-bit; a separator outside ASCII cannot be written into them.
    if (point.size() == 1 && point.at(0).unicode() < 0x80)
        return char(point.at(0).unicode());
    return '.';
}

} // namespace

TfrmMain::TfrmMain(const QString& catalogueFolder, Dialogs& dialogs, std::function<QDate()> clock, QWidget* parent,
                   char decimalSeparator)
    : QMainWindow(parent), m_catalogue(catalogueFolder), m_dialogs(dialogs), m_clock(std::move(clock)),
      m_sep(decimalSeparator != '\0' ? decimalSeparator : systemDecimalSeparator())
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QString::fromLatin1(kAppTitle));
    setFont(windowFont());
    // The designed CDs start with the default capacity, so it is read before they are made.
    readDefaultCapacity();
    // A large catalogue's first category is read while the window is built.
    std::unique_ptr<EarlyFill> early = startEarlyFill();
    buildLayout();
    m_softwareModel->expectFill(std::move(early));
    // An explicit minimum, so the layout's own does not decide the start size.
    applyMinimumSize();
    resize(kClientWidth, kClientHeight);
    FormCreate();
    setWindowIcon(applicationIcon());
    useWindowFace(this);
    showFocusRing(this);
}

TfrmMain::~TfrmMain() = default;

// ---------------------------------------------------------------- layout

void TfrmMain::buildLayout()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnlClient"));
    auto* columns = new QHBoxLayout(central);
    columns->setContentsMargins(4, 4, 4, 2);
    columns->setSpacing(4);
    columns->addWidget(buildLeftColumn(), 1);
    columns->addWidget(buildRightColumn(), 0);
    setCentralWidget(central);

    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setAccessibleName(QStringLiteral("Status"));
    bar->setSizeGripEnabled(true);
    m_hintPanel = new QLabel(bar);
    m_hintPanel->setObjectName(QStringLiteral("StatusBarPanel0"));
    readWithCaption(m_hintPanel, QStringLiteral("Hint"));
    m_hintPanel->setFixedWidth(350);
    auto* filePanel = new QLabel(bar);
    filePanel->setObjectName(QStringLiteral("StatusBarPanel1"));
    readWithCaption(filePanel, QStringLiteral("File"));
    filePanel->setMinimumWidth(50);
    bar->addWidget(m_hintPanel);
    bar->addWidget(filePanel, 1);
    setStatusBar(bar);
    m_filePanel = filePanel;
}

QWidget* TfrmMain::buildLeftColumn()
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    // Software list with its filter and sort bar.
    QGroupBox* gbSoftware = captionedGroup(QStringLiteral("Software List"), "gbSoftware");
    auto* gbLayout = new QVBoxLayout(gbSoftware);
    gbLayout->setContentsMargins(4, 4, 4, 4);
    gbLayout->setSpacing(2);
    auto* filterRow = new QHBoxLayout;
    filterRow->setSpacing(2);
    m_efFilter = new QLineEdit;
    m_efFilter->setObjectName(QStringLiteral("efFilter"));
    m_efFilter->setMaxLength(kFilterMaxLength);
    // Letters typed or pasted appear in upper case, each as the capital of the
    // code page the catalogue is written in (never two letters for one, never
    // a letter the code page lacks).
    m_efFilter->setValidator(new SearchTextValidator(m_efFilter, true, [this] { m_dialogs.beep(); }));
    makeBold(m_efFilter);
    setHint(m_efFilter, QStringLiteral("Filter"));
    connect(m_efFilter, &QLineEdit::textChanged, this, &TfrmMain::efFilterChange);
    filterRow->addWidget(m_efFilter, 1);

    QToolBar* sortBar = makeCommandBar(this, "ToolBar", kSortCommands);
    sortBar->setAccessibleName(QStringLiteral("Sort and match"));
    QAction* asc = commandAction(sortBar, "btnSortCodeAsc");
    QAction* desc = commandAction(sortBar, "btnSortCodeDesc");
    m_btnMatch = commandAction(sortBar, "btnMatch");
    m_btnMatch->setCheckable(true);
    m_btnMatch->setChecked(true);
    connect(asc, &QAction::triggered, this, [this] { sortSoftwareList(Comparison::CodeAscending); });
    connect(desc, &QAction::triggered, this, [this] { sortSoftwareList(Comparison::CodeDescending); });
    connect(m_btnMatch, &QAction::triggered, this, &TfrmMain::btnMatchClick);
    filterRow->addWidget(sortBar, 0);
    gbLayout->addLayout(filterRow);

    m_softwareModel = new SoftwareListModel(m_sep, this);
    m_lvMain = new TitleListView;
    m_lvMain->setObjectName(QStringLiteral("lvMain"));
    m_lvMain->setAccessibleName(QStringLiteral("Software List"));
    m_lvMain->setAccessibleDescription(QStringLiteral("Enter adds the selected titles to the current CD, Space shows "
                                                      "an album's melodies, Shift+F10 opens the list's commands"));
    setReportStyle(m_lvMain);
    m_lvMain->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lvMain->setModel(m_softwareModel);
    setTitleColumns(m_lvMain);
    m_lvMain->header()->setSectionsClickable(true);
    connect(m_lvMain->header(), &QHeaderView::sectionClicked, this, &TfrmMain::lvMainColumnClick);
    connect(m_lvMain->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TfrmMain::lvMainChange);
    connect(m_lvMain, &TitleListView::addRequested, this, &TfrmMain::addSelectedTitles);
    connect(m_lvMain, &TitleListView::viewRequested, this, &TfrmMain::btnViewClick);
    // A marked row under the mouse says in the status bar what its mark
    // means (its tooltip says the same); any other row, the list's own hint.
    m_lvMain->setMouseTracking(true);
    connect(m_lvMain, &QAbstractItemView::entered, this, [this](const QModelIndex& index) {
        const QString why = m_softwareModel->markExplanation(index.row());
        showHint(why.isEmpty() ? m_lvMain->statusTip() : why);
    });
    static const std::vector<int> sortColumns = orderColumns(SoftwareListModel::kOrders);
    setSortableListMenus(
        m_lvMain, [this] { return commandActions(this, kSoftwareListMenu); }, sortColumns,
        [this](int column) { lvMainColumnClick(column); }, [this] { return commandActions(this, kSoftwareSortMenu); });
    gbLayout->addWidget(m_lvMain, 1);
    layout->addWidget(gbSoftware, 3);

    QToolBar* commandBar = makeCommandBar(this, "CommandBar", kMainCommands);
    commandBar->setAccessibleName(QStringLiteral("Commands"));
    buildCommandBar(commandBar);
    layout->addWidget(commandBar, 0);

    // The three designed CDs; their fields go to the right column.
    m_cdSet = new CDSetWidget(m_dialogs, m_sep, m_defaultCapacity);
    m_cdSet->setObjectName(QStringLiteral("CDSet"));
    layout->addWidget(m_cdSet, 2);
    return column;
}

void TfrmMain::buildCommandBar(QToolBar* bar)
{
    for (QAction* a : bar->actions())
        bar->widgetForAction(a)->setFixedWidth(24);
    QAction* add = action(QStringLiteral("btnAdd"));
    QAction* view = action(QStringLiteral("btnView"));
    QAction* find = action(QStringLiteral("btnFind"));
    QAction* tree = action(QStringLiteral("btnTree"));
    QAction* dir = action(QStringLiteral("btnDir"));
    QAction* about = action(QStringLiteral("btnAbout"));
    QAction* exit = action(QStringLiteral("btnClose"));
    // Info: a new modal window each time, destroyed when it closes.
    connect(action(QStringLiteral("btnInfo")), &QAction::triggered, this,
            [this] { TfrmInfo::showModal(m_catalogue, this); });

    m_popView = new QMenu(this);
    m_popView->setObjectName(QStringLiteral("popView"));
    m_popView->setAccessibleName(QStringLiteral("View"));
    QAction* software = m_popView->addAction(QStringLiteral("Software List"));
    software->setObjectName(QStringLiteral("pmiSoftwareList"));
    QAction* designed = m_popView->addAction(QStringLiteral("Designed CD"));
    designed->setObjectName(QStringLiteral("pmiDesignedCD"));
    view->setMenu(m_popView);
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(view))) {
        button->setPopupMode(QToolButton::MenuButtonPopup);
        // Room for the drop-down arrow beside the 24-pixel button.
        button->setFixedWidth(36);
        // The menu, which the mouse drops down with the arrow, drops down with Shift+F3.
        auto* dropDown = new QShortcut(QKeySequence(QStringLiteral("Shift+F3")), this);
        dropDown->setObjectName(QStringLiteral("viewMenuShortcut"));
        connect(dropDown, &QShortcut::activated, button, &QToolButton::showMenu);
    }

    tree->setCheckable(true);
    tree->setChecked(false);
    dir->setVisible(false);

    connect(add, &QAction::triggered, this, &TfrmMain::addSelectedTitles);
    // The button runs the View command; its arrow drops the menu down, whose
    // items open without the command's checks.
    connect(view, &QAction::triggered, this, &TfrmMain::btnViewClick);
    connect(software, &QAction::triggered, this, &TfrmMain::pmiSoftwareListClick);
    connect(designed, &QAction::triggered, this, &TfrmMain::pmiDesignedCDClick);
    connect(about, &QAction::triggered, this, &TfrmMain::btnAboutClick);
    // Every click opens a new Find window of the application's own, which adds
    // its selection to the designed CD current at that moment.
    connect(find, &QAction::triggered, this, [this] {
        auto* frmFind = new TfrmFind(m_catalogue, m_dialogs, m_sep,
                                     [this](const std::vector<CDRow>& rows) { m_cdSet->addTitles(rows); });
        frmFind->shareCommand(action(QStringLiteral("actBestFill")));
        // It goes when the program ends: it must never add to designed CDs that are gone.
        connect(this, &QObject::destroyed, frmFind, [frmFind] { delete frmFind; });
        frmFind->show();
    });
    // Exit asks exactly as the close box does: the question lives in closeEvent.
    connect(exit, &QAction::triggered, this, &QWidget::close);
}

QWidget* TfrmMain::buildRightColumn()
{
    auto* column = new QWidget;
    column->setFixedWidth(206);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    QGroupBox* gbCategory = captionedGroup(QStringLiteral("Category"), "gbCategory");
    auto* catLayout = new QVBoxLayout(gbCategory);
    catLayout->setContentsMargins(4, 4, 4, 4);
    m_categoryModel = new QStandardItemModel(0, 3, this);
    m_categoryModel->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Id"), QStringLiteral("Type")});
    m_lvCateg = new QTreeView;
    m_lvCateg->setObjectName(QStringLiteral("lvCateg"));
    m_lvCateg->setAccessibleName(QStringLiteral("Category"));
    m_lvCateg->setAccessibleDescription(QStringLiteral("The chosen category's titles fill the software list"));
    setReportStyle(m_lvCateg);
    m_lvCateg->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lvCateg->setHeaderHidden(true);
    m_lvCateg->setModel(m_categoryModel);
    m_lvCateg->setColumnHidden(CategoryId, true);
    m_lvCateg->setColumnHidden(CategoryType, true);
    m_lvCateg->header()->setStretchLastSection(false);
    m_lvCateg->header()->setSectionResizeMode(CategoryName, QHeaderView::Stretch);
    // A click on the empty part of the list takes the selection away, as list views do.
    m_lvCateg->viewport()->installEventFilter(this);
    connect(m_lvCateg->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TfrmMain::lvCategChange);
    catLayout->addWidget(m_lvCateg);
    layout->addWidget(gbCategory, 1);

    // Comments, year and picture of the chosen title; the panel answers the
    // picture's double click itself.
    m_details = new DetailsPanel(m_catalogue, m_dialogs);
    layout->addWidget(m_details, 0);

    // Settings of the active designed CD.
    layout->addWidget(m_cdSet->fieldsPanel(), 0);
    return column;
}

void TfrmMain::showHint(const QString& hint)
{
    m_hintPanel->setText(hint);
}

QAction* TfrmMain::action(const QString& objectName) const
{
    return findChild<QAction*>(objectName);
}

// ---------------------------------------------------------------- start-up and end

void TfrmMain::FormCreate()
{
    // The catalogue folder and the default capacity were fixed by the
    // constructor; every file is opened read-only. Every CD has the default
    // capacity, its "Untitled<n>" label, no file name and a tree of one
    // selected root; the fields show CD 1.
    m_savedCDs = std::make_unique<SavedCDCommands>(*m_cdSet, m_dialogs, m_catalogue, m_clock, m_sep);
    wireDesignedCDs();

    FillCategoryList();
    if (m_categoryModel->rowCount() > 0) {
        // Listing a very large catalogue takes a noticeable time, during which
        // a window not yet shown would show nothing at all: the window then
        // paints first, and the first category is chosen right after.
        if (QFileInfo(m_catalogue.filePath(kMainFile)).size() >= kListAfterFirstPaintBytes)
            m_firstCategoryAfterPaint = true;
        else
            chooseFirstCategory();
    }

    // Saved-CD files dropped from the desktop.
    setAcceptDrops(true);
}

void TfrmMain::wireDesignedCDs()
{
    CDSetWidget* cds = m_cdSet;
    // Delete, Space and double clicks on the CD views, the fields, drops and
    // the tab switch are the CD set's own.
    connect(action(QStringLiteral("btnRemove")), &QAction::triggered, cds, &CDSetWidget::removeSelected);
    connect(action(QStringLiteral("btnNew")), &QAction::triggered, cds, &CDSetWidget::newCD);
    connect(cds, &CDSetWidget::viewRequested, this, &TfrmMain::btnViewClick);
    connect(cds, &CDSetWidget::fileNameShown, m_filePanel, &QLabel::setText);

    QAction* btnTree = action(QStringLiteral("btnTree"));
    QAction* btnDir = action(QStringLiteral("btnDir"));
    connect(btnTree, &QAction::toggled, cds,
            [cds](bool down) { cds->setViewMode(down ? ViewMode::Tree : ViewMode::List); });
    connect(cds, &CDSetWidget::viewModeChanged, this, [btnTree, btnDir](ViewMode mode) {
        btnTree->setChecked(mode == ViewMode::Tree);
        btnDir->setVisible(mode == ViewMode::Tree);
    });
    connect(btnDir, &QAction::triggered, cds, &CDSetWidget::createDirectory);

    SavedCDCommands* files = m_savedCDs.get();
    connect(action(QStringLiteral("btnSave")), &QAction::triggered, files, &SavedCDCommands::save);
    connect(action(QStringLiteral("btnSaveAll")), &QAction::triggered, files, &SavedCDCommands::saveAll);
    connect(action(QStringLiteral("btnOpen")), &QAction::triggered, files, &SavedCDCommands::open);
    connect(this, &TfrmMain::filesDropped, files, &SavedCDCommands::filesDropped);

    // The software list shows what still fits on the current CD.
    connect(cds, &CDSetWidget::titlesChanged, this, [this](int index) {
        if (index == m_fitIndex)
            m_fitIndex = -1;
    });
    connect(cds, &CDSetWidget::freeSpaceRefreshed, this, &TfrmMain::refreshFitMarks);
    refreshFitMarks(cds->currentIndex(), cds->cdSet().freeSpace(cds->currentIndex()).value());
    addHistoryActions();
    addMenuCommands();
    cds->setMenuCommands(commandActions(this, kCDListMenu), commandActions(this, kCDTreeMenu));

    // The details panel follows the current CD's list and tree.
    connect(cds, &CDSetWidget::cdListSelectionChanged, this,
            [this](const QByteArray& id) { m_details->cdListChanged(!id.isEmpty(), id); });
    connect(cds, &CDSetWidget::cdTreeSelectionChanged, this,
            [this](const QByteArray& id) { m_details->cdTreeChanged(!id.isEmpty(), id); });
}

void TfrmMain::addHistoryActions()
{
    // Window-wide, so they work wherever the focus is (a line edit keeps its
    // own undo while it has the focus). Their text names the step they take
    // back or make again ("Undo Add").
    QAction* undo = m_cdSet->history()->createUndoAction(this);
    applyCommand(undo, *findCommand(kMainMenuCommands, "actUndo"));
    QAction* redo = m_cdSet->history()->createRedoAction(this);
    applyCommand(redo, *findCommand(kMainMenuCommands, "actRedo"));
    addAction(undo);
    addAction(redo);
}

void TfrmMain::addMenuCommands()
{
    const auto make = [this](const char* name) {
        QAction* a = makeCommandAction(this, *findCommand(kMainMenuCommands, name));
        addAction(a);
        return a;
    };
    CDSetWidget* cds = m_cdSet;
    // Rename is a command of the tree, like Create Directory. Its key (F2) is
    // the tree's own, so it renames nothing while another control has the focus.
    QAction* rename = makeCommandAction(this, *findCommand(kMainMenuCommands, "actRename"));
    rename->setVisible(cds->viewMode() == ViewMode::Tree);
    connect(cds, &CDSetWidget::viewModeChanged, rename,
            [rename](ViewMode mode) { rename->setVisible(mode == ViewMode::Tree); });
    connect(rename, &QAction::triggered, cds, &CDSetWidget::renameSelected);
    // Best Fill: one action for every list that offers it; one search at a time.
    QAction* bestFill = make("actBestFill");
    m_bestFill = new BestFillRunner(
        cds, m_dialogs, [this](const QString& text) { showHint(text); }, this);
    connect(bestFill, &QAction::triggered, this, &TfrmMain::bestFillSelectedTitles);
    connect(m_bestFill, &BestFillRunner::runningChanged, bestFill,
            [bestFill](bool running) { bestFill->setEnabled(!running); });
    // The CD tabs from anywhere in the window.
    connect(make("actNextCD"), &QAction::triggered, cds, [cds] { cds->showNextCD(1); });
    connect(make("actPreviousCD"), &QAction::triggered, cds, [cds] { cds->showNextCD(-1); });
    const char* const tabs[] = {"actCD1", "actCD2", "actCD3"};
    for (int i = 0; i < CDSetWidget::kCDCount; ++i)
        connect(make(tabs[i]), &QAction::triggered, cds, [cds, i] { cds->setCurrentIndex(i); });
}

void TfrmMain::refreshFitMarks(int index, std::optional<qint64> freeUnits)
{
    if (index != m_fitIndex) {
        m_fitIndex = index;
        m_fitCodes.clear();
        for (const CDRow& row : m_cdSet->cd(index).rows) {
            // Only software titles can be in the software list.
            if (const std::optional<qint32> code = softwareCodeOf(row.id))
                m_fitCodes.push_back(*code);
        }
    }
    m_softwareModel->setFitMarks(freeUnits, m_fitCodes);
}

void TfrmMain::addSelectedTitles()
{
    m_cdSet->addTitles(selectedSoftwareTitles());
}

void TfrmMain::bestFillSelectedTitles()
{
    // The one action serves the Find and Melodies windows too: the window it
    // was used in gives the titles (a context menu leaves its window active).
    QWidget* active = QApplication::activeWindow();
    if (auto* find = qobject_cast<TfrmFind*>(active))
        m_bestFill->start(find->selectedTitles());
    else if (auto* melodies = qobject_cast<TfrmMelody*>(active))
        m_bestFill->start(melodies->selectedTitles());
    else
        m_bestFill->start(selectedSoftwareTitles());
}

void TfrmMain::readDefaultCapacity()
{
    m_defaultCapacity = 0;
    InfoLines info;
    try {
        info = m_catalogue.readInfo();
    } catch (const FileError& e) {
        m_dialogs.fileError(this, e);
        return;
    }
    const QByteArray line = info.line(7);
    if (const auto value = parseWhole32(line)) {
        m_defaultCapacity = *value;
        return;
    }
    m_dialogs.error(this, QStringLiteral("'%1' is not a valid integer value (line 7 of \"%2\").")
                              .arg(fromAnsi(line), m_catalogue.filePath(kInfoFile)));
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (!m_dialogs.confirm(this, QStringLiteral("Are you sure to exit?"))) {
        event->ignore();
        return;
    }
    event->accept();
    FormClose();
}

void TfrmMain::FormClose()
{
    // Nothing is saved; the trees give back their node records.
    m_cdSet->releaseTrees();
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    applyMinimumSize();
    if (m_centred)
        return;
    m_centred = true;
    if (QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TfrmMain::applyMinimumSize()
{
    // The smallest size counts the whole window, frame included. The frame is
    // known once the window manager has framed the shown window; until then,
    // and where none is drawn, a usual frame stands for it.
    QSize frame = frameGeometry().size() - geometry().size();
    if (!isVisible() || frame.isNull())
        frame = QSize(kAssumedFrameWidth, kAssumedFrameHeight);
    const QSize minimum(std::max(0, kMinFrameWidth - frame.width()), std::max(0, kMinFrameHeight - frame.height()));
    if (minimumSize() != minimum)
        setMinimumSize(minimum);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_lvCateg->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && !m_lvCateg->indexAt(mouse->position().toPoint()).isValid()) {
            m_lvCateg->selectionModel()->clearSelection();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TfrmMain::event(QEvent* event)
{
    // The window manager tells the frame once the window is framed; the window moves then.
    if (event->type() == QEvent::Move)
        applyMinimumSize();
    if (event->type() == QEvent::Paint && m_firstCategoryAfterPaint) {
        m_firstCategoryAfterPaint = false;
        // Queued, so that it runs once this paint has reached the screen.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Unless the user has chosen one meanwhile.
                if (!m_lvCateg->selectionModel()->hasSelection())
                    chooseFirstCategory();
            },
            Qt::QueuedConnection);
    }
    // Hints go to the first status panel and never hide the panels as a temporary message would.
    if (event->type() == QEvent::StatusTip) {
        showHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TfrmMain::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    emit filesDropped(paths);
}

void TfrmMain::btnAboutClick()
{
    m_dialogs.about(
        this, QStringLiteral("About %1").arg(QString::fromLatin1(kAppTitle)),
        QStringLiteral("%1\nVersion %2\n\nBrowse the service's catalogue and compose up to three "
                       "CDs from its titles.\n\nLicence: %3")
            .arg(QString::fromLatin1(kAppTitle), QString::fromLatin1(kVersion), QString::fromLatin1(kLicence)),
        QString::fromLatin1(kHomepage));
}

// ---------------------------------------------------------------- catalogue browser

std::unique_ptr<EarlyFill> TfrmMain::startEarlyFill()
{
    // On one scan thread every pass stays on the window's thread, as it
    // always did: the first category is then read after the first paint.
    if (scanThreads() <= 1 || QFileInfo(m_catalogue.filePath(kMainFile)).size() < kListAfterFirstPaintBytes)
        return nullptr;
    try {
        m_earlyCategories = m_catalogue.readCategories();
    } catch (const FileError&) {
        return nullptr; // FillCategoryList reads the file again and tells
    }
    if (m_earlyCategories->empty())
        return nullptr;
    return std::make_unique<EarlyFill>(m_catalogue, m_earlyCategories->front().Id);
}

void TfrmMain::FillCategoryList()
{
    m_categoryModel->removeRows(0, m_categoryModel->rowCount());
    std::vector<TCategoryRecord> categories;
    if (m_earlyCategories) {
        categories = std::move(*m_earlyCategories);
        m_earlyCategories.reset();
    } else {
        try {
            categories = m_catalogue.readCategories();
        } catch (const FileError& e) {
            m_dialogs.fileError(this, e);
            return;
        }
    }
    for (const TCategoryRecord& c : categories) {
        auto* name = new QStandardItem(fromAnsi(c.Name));
        auto* id = new QStandardItem(QString::number(c.Id));
        auto* type = new QStandardItem(QString::number(c.Type));
        for (QStandardItem* item : {name, id, type})
            item->setEditable(false);
        m_categoryModel->appendRow({name, id, type});
    }
}

std::optional<TCategoryRecord> TfrmMain::selectedCategory() const
{
    const QModelIndexList rows = m_lvCateg->selectionModel()->selectedRows(CategoryName);
    if (rows.isEmpty())
        return std::nullopt;
    const int row = rows.first().row();
    TCategoryRecord c;
    c.Name = toAnsi(m_categoryModel->item(row, CategoryName)->text());
    c.Id = m_categoryModel->item(row, CategoryId)->text().toInt();
    c.Type = m_categoryModel->item(row, CategoryType)->text().toInt();
    return c;
}

void TfrmMain::FillSoftwareList(qint32 categoryId, const QString& filterText, bool fromStart)
{
    try {
        const BusyCursor busy;
        m_softwareModel->fill(m_catalogue, categoryId, toAnsi(filterText), fromStart);
    } catch (const FileError& e) {
        m_dialogs.fileError(this, e);
    }
}

void TfrmMain::refillSoftwareList()
{
    if (const auto category = selectedCategory())
        FillSoftwareList(category->Id, m_efFilter->text(), m_btnMatch->isChecked());
}

void TfrmMain::chooseFirstCategory()
{
    m_lvCateg->setCurrentIndex(m_categoryModel->index(0, CategoryName));
}

void TfrmMain::lvCategChange()
{
    const auto category = selectedCategory();
    QString hint;
    if (category) {
        FillSoftwareList(category->Id, m_efFilter->text(), m_btnMatch->isChecked());
        hint = fromAnsi(category->Name);
    } else {
        m_softwareModel->clear();
    }
    setHint(m_lvCateg, hint);
    // The mouse may rest on the list while the choice changes (a click does that).
    if (m_lvCateg->underMouse())
        showHint(hint);
    if (category) {
        m_details->showPlaceholder();
        emit categoryChosen();
    }
}

void TfrmMain::lvMainChange()
{
    const QModelIndexList rows = m_lvMain->selectionModel()->selectedRows(SoftwareListModel::Title);
    qint32 code = 0;
    if (rows.size() == 1) {
        const QString title = rows.first().data().toString();
        setHint(m_lvMain, title);
        if (m_lvMain->underMouse())
            showHint(title);
        code = m_softwareModel->rowAt(rows.first().row()).code;
    }
    m_details->softwareListChanged(int(rows.size()), code);
}

void TfrmMain::efFilterChange()
{
    refillSoftwareList();
}

void TfrmMain::btnMatchClick()
{
    // The toggle itself has flipped already; an empty filter lists the same titles either way.
    if (!m_efFilter->text().isEmpty())
        refillSoftwareList();
}

void TfrmMain::lvMainColumnClick(int column)
{
    sortSoftwareList(orderForColumn(SoftwareListModel::kOrders, column, m_softwareComparison));
}

void TfrmMain::sortSoftwareList(Comparison cmp)
{
    m_softwareComparison = cmp;
    const BusyCursor busy;
    m_softwareModel->sortBy(cmp);
}

std::vector<CDRow> TfrmMain::selectedSoftwareTitles() const
{
    return m_softwareModel->titleRows(m_lvMain->selectionModel()->selectedRows(SoftwareListModel::Title));
}

// ---------------------------------------------------------------- View command and Melodies windows

struct TfrmMain::CDSelection {
    bool any = false;  // tree mode: a node is selected; list mode: at least one row
    bool tree = false; // read from the tree (tree mode) or the list
    QByteArray id;     // the node's ID / the first selected row's ID
    QByteArray title;  // the node's text / the row's title
    QByteArray cdName; // the row's CD name (list mode)
};

TfrmMain::CDSelection TfrmMain::currentCDSelection() const
{
    CDSelection s;
    const int index = m_cdSet->currentIndex();
    s.tree = m_cdSet->viewMode() == ViewMode::Tree;
    if (s.tree) {
        if (const CDNode* node = m_cdSet->selectedNode(index)) {
            s.any = true;
            s.id = node->id();
            s.title = node->text;
        }
    } else {
        const std::vector<int> rows = m_cdSet->selectedRows(index);
        if (!rows.empty()) {
            const CDRow& row = m_cdSet->cd(index).rows[size_t(rows.front())];
            s.any = true;
            s.id = row.id;
            s.title = row.title;
            s.cdName = row.cdName;
        }
    }
    return s;
}

MelodyWindowContext TfrmMain::melodyWindowContext()
{
    MelodyWindowContext context;
    context.catalogue = m_catalogue;
    context.dialogs = &m_dialogs;
    context.decimalSeparator = m_sep;
    context.addTitles = [this](const std::vector<CDRow>& rows) { m_cdSet->addTitles(rows); };
    context.bestFill = action(QStringLiteral("actBestFill"));
    context.owner = this;
    return context;
}

void TfrmMain::btnViewClick()
{
    // Whether the title selected on the current CD is an album: its category's Type.
    std::optional<qint32> cdType;
    const CDSelection selection = currentCDSelection();
    if (const std::optional<qint32> code = selection.any ? softwareCodeOf(selection.id) : std::nullopt) {
        try {
            cdType = categoryTypeOf(m_catalogue, *code);
        } catch (const FileError& e) {
            m_dialogs.fileError(this, e);
            return;
        }
    }
    // Whether an album is selected in the software list: a row of an album category.
    const std::optional<TCategoryRecord> category = selectedCategory();
    const bool listAlbum =
        m_lvMain->selectionModel()->hasSelection() && category && category->Type == kAlbumCategoryType;

    switch (decideView(listAlbum, cdType == kAlbumCategoryType)) {
    case ViewAction::ChooseFromMenu: {
        const QWidget* button = findChild<QToolButton*>(QStringLiteral("btnView"));
        m_popView->popup(button->mapToGlobal(QPoint(0, button->height())));
        break;
    }
    case ViewAction::OpenForSoftwareList:
        pmiSoftwareListClick();
        break;
    case ViewAction::OpenForDesignedCD:
        pmiDesignedCDClick();
        break;
    case ViewAction::Nothing:
        break;
    }
}

void TfrmMain::pmiSoftwareListClick()
{
    const QModelIndexList selected = m_lvMain->selectionModel()->selectedRows(SoftwareListModel::Title);
    if (selected.isEmpty())
        return;
    const std::optional<TCategoryRecord> category = selectedCategory();
    if (!category || category->Type != kAlbumCategoryType)
        return;
    int first = selected.first().row();
    for (const QModelIndex& index : selected)
        first = std::min(first, index.row());
    const SoftwareRow row = m_softwareModel->rowAt(first);
    TfrmMelody::openForListRow(melodyWindowContext(), row.code, row.title, row.cdName);
}

void TfrmMain::pmiDesignedCDClick()
{
    const CDSelection selection = currentCDSelection();
    const std::optional<qint32> code = selection.any ? softwareCodeOf(selection.id) : std::nullopt;
    if (!code)
        return;
    if (selection.tree)
        TfrmMelody::openForTreeNode(melodyWindowContext(), *code, selection.title);
    else
        TfrmMelody::openForListRow(melodyWindowContext(), *code, selection.title, selection.cdName);
}

} // namespace lorvo
