#include "gui/windows/findwindow.h"

#include "core/text/codec.h"
#include "gui/common/accessibility.h"
#include "gui/common/busycursor.h"
#include "gui/common/commands.h"
#include "gui/common/contextmenu.h"
#include "gui/common/dialogs.h"
#include "gui/common/focusring.h"
#include "gui/common/titlelistview.h"
#include "gui/common/typedtext.h"
#include "gui/common/widgetstyle.h"
#include "models/findresultsmodel.h"
#include "models/icons.h"

#include <QAction>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace lorvo {

namespace {

constexpr int kTitleMaxLength = 70;
constexpr int kAlbumWidth = 150;
constexpr int kWidth = 560;
constexpr int kHeight = 400;
// The commands of the results list's context menu.
constexpr const char* kResultsMenu[] = {"btnAdd"};

// The Find window shown last: the next one cascades from it while it is open.
QPointer<QWidget> lastShownFind;

} // namespace

TfrmFind::TfrmFind(const Catalogue& catalogue, Dialogs& dialogs, char decimalSeparator, AddTitles addTitles,
                   QWidget* parent)
    : QMainWindow(parent), m_catalogue(catalogue), m_dialogs(dialogs), m_sep(decimalSeparator),
      m_addTitles(std::move(addTitles))
{
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(QStringLiteral("Find Software"));
    // Closing destroys the window with its results; an open Find window
    // never keeps the program running once the main window has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(windowFont());
    buildLayout();
    useWindowFace(this);
    showFocusRing(this);
    resize(kWidth, kHeight);
}

TfrmFind::~TfrmFind() = default;

void TfrmFind::buildLayout()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 2);
    layout->setSpacing(3);

    // Title field, type and commands side by side.
    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    QGroupBox* gbTitle = captionedGroup(QStringLiteral("Title"), "gbTitle");
    auto* titleLayout = new QVBoxLayout(gbTitle);
    titleLayout->setContentsMargins(4, 2, 4, 4);
    m_efTitle = new QLineEdit;
    m_efTitle->setObjectName(QStringLiteral("efTitle"));
    m_efTitle->setMaxLength(kTitleMaxLength);
    m_efTitle->setValidator(new SearchTextValidator(m_efTitle, false, [this] { m_dialogs.beep(); }));
    makeBold(m_efTitle);
    setHint(m_efTitle, QStringLiteral("Title"));
    connect(m_efTitle, &QLineEdit::returnPressed, this, &TfrmFind::btnFindClick);
    titleLayout->addWidget(m_efTitle);
    top->addWidget(gbTitle, 1);

    QGroupBox* rgType = captionedGroup(QStringLiteral("Type"), "rgType");
    auto* typeLayout = new QHBoxLayout(rgType);
    typeLayout->setContentsMargins(4, 2, 4, 4);
    m_rgType = new QButtonGroup(rgType);
    m_rgType->setObjectName(QStringLiteral("rgTypeButtons"));
    const char* const items[] = {"Software", "Melody"};
    for (int i = 0; i < 2; ++i) {
        auto* item = new QRadioButton(QString::fromLatin1(items[i]));
        item->setObjectName(QStringLiteral("rgType") + QString::fromLatin1(items[i]));
        // The caption's blue is for the caption only.
        item->setStyleSheet(QStringLiteral("font-weight: normal; color: palette(window-text);"));
        m_rgType->addButton(item, i);
        typeLayout->addWidget(item);
    }
    m_rgType->button(Software)->setChecked(true);
    // Only a change of the chosen item counts, not a click on the chosen one.
    connect(m_rgType, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            rgTypeClick();
    });
    top->addWidget(rgType, 0);

    QToolBar* bar = makeCommandBar(this, "ToolBar", kFindCommands);
    bar->setAccessibleName(QStringLiteral("Commands"));
    // Never folded into the bar's overflow menu, where Tab cannot reach them.
    bar->setMinimumWidth(bar->sizeHint().width());
    m_btnFind = commandAction(bar, "btnFind");
    m_btnAdd = commandAction(bar, "btnAdd");
    m_btnMatch = commandAction(bar, "btnMatch");
    m_btnMatch->setCheckable(true);
    m_btnMatch->setChecked(false);
    connect(m_btnFind, &QAction::triggered, this, &TfrmFind::btnFindClick);
    connect(m_btnAdd, &QAction::triggered, this, &TfrmFind::btnAddClick);
    top->addWidget(bar, 0, Qt::AlignBottom);
    layout->addLayout(top);

    QGroupBox* gbResults = captionedGroup(QStringLiteral("Results List"), "gbResults");
    auto* resultsLayout = new QVBoxLayout(gbResults);
    resultsLayout->setContentsMargins(4, 4, 4, 4);
    m_model = new FindResultsModel(m_sep, this);
    m_lvResult = new TitleListView;
    m_lvResult->setObjectName(QStringLiteral("lvResult"));
    m_lvResult->setAccessibleName(QStringLiteral("Results List"));
    m_lvResult->setAccessibleDescription(
        QStringLiteral("Enter adds the selected titles to the current CD, Shift+F10 opens the list's commands"));
    setReportStyle(m_lvResult);
    m_lvResult->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lvResult->setModel(m_model);
    // Title, Size and CD Name as in the software list; Album shown for melodies only; Code never.
    setTitleColumns(m_lvResult);
    QHeaderView* header = m_lvResult->header();
    header->setSectionResizeMode(FindResultsModel::Album, QHeaderView::Interactive);
    header->resizeSection(FindResultsModel::Album, kAlbumWidth);
    m_lvResult->setColumnHidden(FindResultsModel::Album, true);
    m_lvResult->setColumnHidden(FindResultsModel::Code, true);
    connect(header, &QHeaderView::sectionClicked, this, &TfrmFind::lvResultColumnClick);
    connect(m_lvResult, &TitleListView::addRequested, this, &TfrmFind::btnAddClick);
    static const std::vector<int> sortColumns = orderColumns(kResultOrders);
    setSortableListMenus(
        m_lvResult,
        [this] {
            std::vector<QAction*> actions = commandActions(this, kResultsMenu);
            for (const QPointer<QAction>& shared : m_sharedCommands) {
                if (shared)
                    actions.push_back(shared);
            }
            return actions;
        },
        sortColumns, [this](int column) { lvResultColumnClick(column); });
    resultsLayout->addWidget(m_lvResult, 1);

    auto* itemsRow = new QHBoxLayout;
    itemsRow->setSpacing(4);
    itemsRow->addWidget(new QLabel(QStringLiteral("Items:")));
    m_lblItems = new QLabel(QStringLiteral("0"));
    m_lblItems->setObjectName(QStringLiteral("lblItems"));
    makeBold(m_lblItems);
    readWithCaption(m_lblItems, QStringLiteral("Items"));
    itemsRow->addWidget(m_lblItems, 1);
    resultsLayout->addLayout(itemsRow);
    layout->addWidget(gbResults, 1);
    setCentralWidget(central);

    // One panel: the hint of the control under the mouse.
    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar"));
    status->setAccessibleName(QStringLiteral("Status"));
    setStatusBar(status);

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    // Title, type, the commands, then the results: top to bottom, left to right.
    QWidget::setTabOrder(m_efTitle, m_rgType->button(Software));
    QWidget::setTabOrder(m_rgType->button(Software), m_rgType->button(Melody));
    QWidget* previous = m_rgType->button(Melody);
    for (QAction* a : bar->actions()) {
        QWidget* button = bar->widgetForAction(a);
        QWidget::setTabOrder(previous, button);
        previous = button;
    }
    QWidget::setTabOrder(previous, m_lvResult);

    m_efTitle->setFocus();
}

void TfrmFind::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_centred)
        return;
    m_centred = true;
    if (lastShownFind && lastShownFind != this && lastShownFind->isVisible())
        cascadeFrom(this, lastShownFind, screen());
    else
        centreOnScreen(this, screen());
    lastShownFind = this;
}

TfrmFind::Type TfrmFind::type() const
{
    return m_rgType->checkedId() == Melody ? Melody : Software;
}

void TfrmFind::btnFindClick()
{
    // The text as typed, blanks included.
    const QString text = m_efTitle->text();
    if (text.isEmpty())
        return;
    const bool fromStart = m_btnMatch->isChecked();
    const std::optional<int> count =
        type() == Software ? softwareSearch(text, fromStart) : melodySearch(text, fromStart);
    if (count)
        m_lblItems->setText(QString::number(*count));
}

std::optional<int> TfrmFind::softwareSearch(const QString& text, bool fromStart)
{
    return search(FoundTitle::Software, text, fromStart);
}

std::optional<int> TfrmFind::melodySearch(const QString& text, bool fromStart)
{
    return search(FoundTitle::Melody, text, fromStart);
}

std::optional<int> TfrmFind::search(FoundTitle::Kind kind, const QString& text, bool fromStart)
{
    const QByteArray query = toAnsi(text);
    if (fromAnsi(query) != text) {
        // A character outside the catalogue's code page occurs in no title;
        // encoded as '?' it would find the titles holding a '?'.
        m_model->clear();
        return 0;
    }
    try {
        const BusyCursor busy;
        return m_model->search(m_catalogue, kind, TitleQuery(query, fromStart));
    } catch (const FileError& e) {
        m_dialogs.fileError(this, e);
        return std::nullopt;
    }
}

void TfrmFind::rgTypeClick()
{
    m_model->clear();
    const bool melodies = type() == Melody;
    m_lvResult->setColumnHidden(FindResultsModel::Album, !melodies);
    if (melodies)
        m_lvResult->header()->resizeSection(FindResultsModel::Album, kAlbumWidth);
}

std::vector<CDRow> TfrmFind::selectedTitles() const
{
    return m_model->titleRows(m_lvResult->selectionModel()->selectedRows(FindResultsModel::Title));
}

void TfrmFind::shareCommand(QAction* command)
{
    if (!command)
        return;
    addAction(command);
    m_sharedCommands.emplace_back(command);
}

void TfrmFind::btnAddClick()
{
    const std::vector<CDRow> rows = selectedTitles();
    // Nothing selected: nothing happens, not even a refresh of the free space.
    if (rows.empty() || !m_addTitles)
        return;
    // A copy: the window may be closed, and so destroyed, while a message box of the add is open.
    const AddTitles add = m_addTitles;
    add(rows);
}

void TfrmFind::lvResultColumnClick(int column)
{
    const BusyCursor busy; // results can run to a million melodies
    m_model->sortBy(orderForColumn(kResultOrders, column, m_model->comparison()));
}

} // namespace lorvo
