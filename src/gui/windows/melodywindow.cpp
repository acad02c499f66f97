#include "gui/windows/melodywindow.h"

#include "core/albums/albums.h"
#include "core/text/codec.h"
#include "gui/common/busycursor.h"
#include "gui/common/commands.h"
#include "gui/common/contextmenu.h"
#include "gui/common/dialogs.h"
#include "gui/common/focusring.h"
#include "gui/common/titlelistview.h"
#include "gui/common/widgetstyle.h"
#include "models/melodylistmodel.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <memory>

namespace lorvo {

namespace {

constexpr int kMinWidth = 524;
constexpr int kMinHeight = 450;
constexpr int kSizeColumnWidth = 58;
// The commands of the list's context menu.
constexpr const char* kMelodyListMenu[] = {"btnAdd"};

} // namespace

TfrmMelody::TfrmMelody(const MelodyWindowContext& context) : QWidget(context.owner, Qt::Window), m_context(context)
{
    setObjectName(QStringLiteral("frmMelody"));
    setWindowTitle(QStringLiteral("Melodies"));
    // Closing the window is the end of it.
    setAttribute(Qt::WA_DeleteOnClose);
    // The owner's font, as its other windows have it.
    setAttribute(Qt::WA_WindowPropagation);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 0);
    layout->setSpacing(6);

    m_gbMelodies = new QGroupBox(QStringLiteral("Melody List"));
    m_gbMelodies->setObjectName(QStringLiteral("gbMelodies"));
    // The caption bold and blue like the main window's, set without a style
    // sheet, which would cost every open a style sheet pass; the only content
    // is the list, bold as well, whose rows keep their own colours.
    makeBold(m_gbMelodies);
    QPalette captionPalette = m_gbMelodies->palette();
    captionPalette.setColor(QPalette::WindowText, captionColour(captionPalette.color(QPalette::Window)));
    m_gbMelodies->setPalette(captionPalette);
    auto* gbLayout = new QVBoxLayout(m_gbMelodies);
    gbLayout->setContentsMargins(4, 4, 4, 4);

    m_model = new MelodyListModel(context.decimalSeparator, this);
    m_lvMelody = new TitleListView;
    m_lvMelody->setObjectName(QString::fromLatin1(kMelodyListName));
    m_lvMelody->setAccessibleName(QStringLiteral("Melody List"));
    m_lvMelody->setAccessibleDescription(
        QStringLiteral("Enter adds the selected melodies to the current CD, Shift+F10 opens the list's commands"));
    setReportStyle(m_lvMelody);
    m_lvMelody->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lvMelody->setModel(m_model);
    QHeaderView* header = m_lvMelody->header();
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    header->setSectionsClickable(true);
    header->setSectionResizeMode(MelodyListModel::Title, QHeaderView::Stretch);
    header->setSectionResizeMode(MelodyListModel::Size, QHeaderView::Interactive);
    header->resizeSection(MelodyListModel::Size, kSizeColumnWidth);
    m_lvMelody->setColumnHidden(MelodyListModel::Cod, true);
    gbLayout->addWidget(m_lvMelody);
    layout->addWidget(m_gbMelodies, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_btnAdd = new QPushButton(QStringLiteral("Add"));
    m_btnAdd->setObjectName(QStringLiteral("btnAdd"));
    setHint(m_btnAdd, QStringLiteral("Add"));
    m_btnClose = new QPushButton(QStringLiteral("&Close"));
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    setHint(m_btnClose, QStringLiteral("Close"));
    buttons->addWidget(m_btnAdd);
    buttons->addWidget(m_btnClose);
    layout->addLayout(buttons);

    m_hintPanel = addHintBar(layout);

    // The main window's Add command, with its keys, for the button and the list's menu.
    QAction* add = makeCommandAction(this, *findCommand(kMainCommands, "btnAdd"));
    addAction(add);
    connect(add, &QAction::triggered, this, &TfrmMelody::btnAddClick);
    connect(m_btnAdd, &QPushButton::clicked, add, &QAction::trigger);
    if (context.bestFill)
        addAction(context.bestFill); // its keys work here too
    static const std::vector<int> sortColumns = orderColumns(kMelodyOrders);
    setSortableListMenus(
        m_lvMelody,
        [this, bestFill = QPointer<QAction>(context.bestFill)] {
            std::vector<QAction*> actions = commandActions(this, kMelodyListMenu);
            if (bestFill)
                actions.push_back(bestFill);
            return actions;
        },
        sortColumns, [this](int column) { lvMelodyColumnClick(column); });
    connect(m_btnClose, &QPushButton::clicked, this, &TfrmMelody::btnCloseClick);
    connect(m_lvMelody, &TitleListView::addRequested, this, &TfrmMelody::btnAddClick);
    connect(header, &QHeaderView::sectionClicked, this, &TfrmMelody::lvMelodyColumnClick);

    useWindowFace(this);
    showFocusRing(this);
    setMinimumSize(kMinWidth, kMinHeight);
    resize(kMinWidth, kMinHeight);
}

TfrmMelody::~TfrmMelody() = default;

TfrmMelody* TfrmMelody::openForListRow(const MelodyWindowContext& context, qint32 albumCode, QByteArrayView title,
                                       QByteArrayView cdName)
{
    auto window = std::make_unique<TfrmMelody>(context);
    try {
        window->fill(albumCode);
    } catch (const FileError& e) {
        window.reset();
        context.dialogs->fileError(context.owner, e);
        return nullptr;
    }
    window->setAlbum(title, cdName);
    window->show();
    return window.release(); // the owner has it now
}

TfrmMelody* TfrmMelody::openForTreeNode(const MelodyWindowContext& context, qint32 albumCode, QByteArrayView title)
{
    auto window = std::make_unique<TfrmMelody>(context);
    std::optional<TSoftwareRecord> album;
    try {
        if (window->fill(albumCode) == 0)
            return nullptr;
        album = context.catalogue.FindSoftware(albumCode);
    } catch (const FileError& e) {
        window.reset();
        context.dialogs->fileError(context.owner, e);
        return nullptr;
    }
    // An album missing from Main.scl still lists its melodies, with no CD name to give them.
    window->setAlbum(title, album ? QByteArrayView(album->CDName) : QByteArrayView());
    window->show();
    return window.release();
}

int TfrmMelody::fill(qint32 albumCode)
{
    // Gone before the caller's catch shows a failure.
    const BusyCursor busy;
    return m_model->fill(m_context.catalogue, albumCode);
}

void TfrmMelody::setAlbum(QByteArrayView title, QByteArrayView cdName)
{
    m_gbMelodies->setTitle(fromAnsi(title));
    m_model->setAlbumCDName(lorvo::albumCDName(cdName));
}

QByteArray TfrmMelody::albumCDName() const
{
    return m_model->albumCDName();
}

std::vector<CDRow> TfrmMelody::selectedTitles() const
{
    return m_model->titleRows(m_lvMelody->selectionModel()->selectedRows(MelodyListModel::Title));
}

void TfrmMelody::btnAddClick()
{
    if (m_context.addTitles)
        m_context.addTitles(selectedTitles());
}

void TfrmMelody::btnCloseClick()
{
    close();
}

void TfrmMelody::lvMelodyColumnClick(int column)
{
    m_comparison = orderForColumn(kMelodyOrders, column, m_comparison);
    m_model->sortBy(m_comparison);
}

bool TfrmMelody::event(QEvent* event)
{
    // The hint of the control under the mouse goes to the status panel.
    return showStatusTip(event, m_hintPanel) || QWidget::event(event);
}

void TfrmMelody::keyPressEvent(QKeyEvent* event)
{
    // Escape presses Close wherever the focus is: the list and the buttons leave it to the window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        m_btnClose->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmMelody::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_centred)
        return;
    m_centred = true;
    centreOnScreen(this, screen());
}

} // namespace lorvo
