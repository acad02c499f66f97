#include "gui/windows/infowindow.h"

#include "core/text/codec.h"
#include "gui/common/focusring.h"
#include "gui/common/widgetstyle.h"
#include "readers/rtfreader.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace lorvo {

namespace {

constexpr int kMinWidth = 640;
constexpr int kMinHeight = 480;

struct InfoRow {
    const char* caption;
    const char* name;
    const char* hint;
    bool noneWhenEmpty;
};

// The lines 1 to 6 of info.txt, in order.
constexpr InfoRow kRows[6] = {
    {"Owner:", "own", "Database Owner", false}, {"Address:", "adr", "Address", true},
    {"Mail:", "em", "E - Mail Address", true},  {"Web:", "webp", "Web Page Address", true},
    {"Phone:", "tel", "Telephone", true},       {"Version:", "version", "Database Version", false},
};

} // namespace

TfrmInfo::TfrmInfo(const Catalogue& catalogue, QWidget* parent) : QDialog(parent), m_catalogue(catalogue)
{
    setObjectName(QStringLiteral("frmInfo"));
    setWindowTitle(QStringLiteral("Info"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(kMinWidth, kMinHeight);
    resize(kMinWidth, kMinHeight);
    // The look of the program's other windows: their 8-point face, bold blue group captions.
    setFont(windowFont());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 0);

    QGroupBox* gbInfo = captionedGroup(QStringLiteral("Info"), "gbInfo");
    auto* grid = new QGridLayout(gbInfo);
    grid->setColumnStretch(1, 1);
    for (int i = 0; i < 6; ++i) {
        const InfoRow& row = kRows[i];
        auto* caption = new QLabel(QLatin1String(row.caption), gbInfo);
        auto* value = new QLabel(QStringLiteral("???"), gbInfo);
        value->setObjectName(QLatin1String(row.name));
        // The file's text is shown as it is, never as markup.
        value->setTextFormat(Qt::PlainText);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // A long line is cut at the window's edge instead of widening the window.
        value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        value->setMinimumWidth(0);
        setHint(value, QLatin1String(row.hint));
        caption->setBuddy(value);
        grid->addWidget(caption, i, 0);
        grid->addWidget(value, i, 1);
        m_values[i] = value;
    }
    layout->addWidget(gbInfo);

    QGroupBox* gbRemarks = captionedGroup(QStringLiteral("Remarks"), "gbRemarks");
    auto* remarksLayout = new QVBoxLayout(gbRemarks);
    m_rem = new QTextEdit(gbRemarks);
    m_rem->setObjectName(QStringLiteral("rem"));
    m_rem->setReadOnly(true);
    m_rem->setUndoRedoEnabled(false);
    m_rem->setAcceptRichText(false);
    m_rem->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Keys still scroll and select, but no caret blinks in text nobody can edit.
    m_rem->setCursorWidth(0);
    m_rem->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_rem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHint(m_rem, QStringLiteral("Remarks"));
    remarksLayout->addWidget(m_rem);
    layout->addWidget(gbRemarks, 1);

    m_hintPanel = addHintBar(layout);
    useWindowFace(this);
    showFocusRing(this);

    FormCreate();
}

void TfrmInfo::showModal(const Catalogue& catalogue, QWidget* owner)
{
    // Deleted by exec() when it returns (WA_DeleteOnClose).
    auto* form = new TfrmInfo(catalogue, owner);
    form->exec();
}

QLabel* TfrmInfo::value(const char* name) const
{
    for (int i = 0; i < 6; ++i) {
        if (qstrcmp(kRows[i].name, name) == 0)
            return m_values[i];
    }
    return nullptr;
}

// Two independent steps: a file that cannot be read ends that step without a
// message, and the other still runs.
void TfrmInfo::FormCreate()
{
    try {
        fillInfo();
    } catch (const FileError&) {
    }
    try {
        fillRemarks();
    } catch (const FileError&) {
        m_rem->clear();
    }
}

void TfrmInfo::fillInfo()
{
    const InfoLines info = m_catalogue.readInfo();
    for (int i = 0; i < 6; ++i) {
        const QByteArray line = info.line(i + 1);
        m_values[i]->setText(line.isEmpty() && kRows[i].noneWhenEmpty ? QStringLiteral("None") : fromAnsi(line));
    }
}

void TfrmInfo::fillRemarks()
{
    loadRtfFile(m_catalogue.filePath(kRemarksFile), *m_rem->document());
    // The view's cursor was pushed along by the insertion: read from the top.
    m_rem->moveCursor(QTextCursor::Start);
}

bool TfrmInfo::event(QEvent* event)
{
    // The hint of the control under the mouse, in the status bar.
    return showStatusTip(event, m_hintPanel) || QDialog::event(event);
}

void TfrmInfo::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_centred)
        return;
    m_centred = true;
    QScreen* screen = parentWidget() ? parentWidget()->screen() : nullptr;
    centreOnScreen(this, screen ? screen : QGuiApplication::primaryScreen());
}

} // namespace lorvo
