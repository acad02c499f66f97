/*
 * Shows one title's comments, year and picture as the selection moves in the software list and in
 * the CD lists and trees. The selection handlers either clear the comments, change nothing, or end
 * in ShowTitleDetails(), which showIdDetails() reaches after turning an id into a code. The path
 * of the loaded title picture links this to the full-screen view: loadPlaceholder() empties it,
 * ShowTitleDetails() sets it after a successful load, and pictureDoubleClicked() opens what it
 * names.
 */
#include "gui/pictures/detailspanel.h"

#include "core/cds/titleid.h"
#include "core/text/codec.h"
#include "core/text/numbers.h"
#include "gui/common/accessibility.h"
#include "gui/common/dialogs.h"
#include "gui/common/widgetstyle.h"
#include "gui/pictures/fullscreen.h"
#include "gui/pictures/picturebox.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>

namespace lorvo {

// The Catalogue is a member of the panel, but dialogs is held by reference and must outlive it.
DetailsPanel::DetailsPanel(Catalogue catalogue, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), m_catalogue(std::move(catalogue)), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("pnlDetails"));
    setAccessibleName(QStringLiteral("Details"));
    QGroupBox* gbComments = captionedGroup(QStringLiteral("Comments"), "gbComments");
    auto* commentsLayout = new QVBoxLayout(gbComments);
    commentsLayout->setContentsMargins(4, 4, 4, 4);
    m_memComments = new QPlainTextEdit;
    m_memComments->setObjectName(QStringLiteral("memComments"));
    m_memComments->setReadOnly(true);
    m_memComments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memComments->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    makeBold(m_memComments);
    paintListBackground(m_memComments);
    setHint(m_memComments, QStringLiteral("Comments"));
    commentsLayout->addWidget(m_memComments);

    auto* yearRow = new QHBoxLayout;
    m_lblYear = new QLabel;
    m_lblYear->setObjectName(QStringLiteral("lblYear"));
    makeBold(m_lblYear);
    readWithCaption(m_lblYear, QStringLiteral("Year"));
    yearRow->addWidget(new QLabel(QStringLiteral("Year:")));
    yearRow->addWidget(m_lblYear, 1);

    auto* textSide = new QVBoxLayout;
    textSide->setSpacing(2);
    textSide->addWidget(gbComments, 1);
    textSide->addLayout(yearRow);

    m_dbiPic = new PictureBox; // named dbiPic, 99 x 134, hand cursor
    // Enter on the picture shows it full screen, as a double click does.
    m_dbiPic->setFocusPolicy(Qt::TabFocus);
    m_dbiPic->setAccessibleName(QStringLiteral("Picture"));
    m_dbiPic->setAccessibleDescription(QStringLiteral("Enter shows the picture full screen"));
    connect(m_dbiPic, &PictureBox::doubleClicked, this, &DetailsPanel::pictureDoubleClicked);
    auto* pictureSide = new QVBoxLayout;
    pictureSide->setSpacing(2);
    pictureSide->addWidget(new QLabel(QStringLiteral("Picture")));
    pictureSide->addWidget(m_dbiPic);
    // Takes the spare height, so the fixed-size picture stays right under its caption.
    pictureSide->addStretch(1);

    // Widgets made above without a parent become children of the panel through this layout, and
    // are deleted with it.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addLayout(textSide, 1);
    layout->addLayout(pictureSide, 0);
}

bool DetailsPanel::loadPlaceholder()
{
    // Emptied before the load, so that neither outcome leaves the previous title's path for the
    // full-screen view.
    m_picturePath.clear();
    const QString error = m_dbiPic->loadFile(m_catalogue.placeholderPath());
    if (error.isEmpty())
        return true;
    // Leave nothing of the previous title in the box.
    m_dbiPic->clear();
    m_dialogs.error(window(), error);
    return false;
}

void DetailsPanel::showPlaceholder()
{
    // The result can be dropped, as a failure has already been reported and the box emptied.
    loadPlaceholder();
}

void DetailsPanel::ShowTitleDetails(qint32 code)
{
    // The lookup finishes before a widget is touched; both early returns rely on this order to
    // keep the earlier title whole.
    std::optional<TSoftwareRecord> record;
    try {
        record = m_catalogue.FindSoftware(code);
    } catch (const FileError& e) {
        m_dialogs.fileError(window(), e);
        return;
    }
    if (!record)
        return;

    m_memComments->setPlainText(fromAnsi(record->Comments));
    m_lblYear->setText(QString::number(record->Year));
    // The placeholder must go in first: PictureBox::loadFile() keeps its present picture on
    // failure, so without this step a missing or unreadable file would leave the previous title's
    // picture beside the new text.
    if (!loadPlaceholder())
        return;
    const QString path = m_catalogue.picturePath(record->Code);
    // A title without a picture file is no error: the placeholder stays and no box is shown.
    if (!QFileInfo::exists(path))
        return;
    const QString error = m_dbiPic->loadFile(path);
    if (!error.isEmpty()) {
        m_dialogs.error(window(), error); // the placeholder stays
        return;
    }
    // Set last, so a path is present only when its picture is really in the box.
    m_picturePath = path;
}

void DetailsPanel::showIdDetails(QByteArrayView id)
{
    const std::optional<qint32> code = softwareCodeOf(id);
    if (!code) {
        // The message leaves out the first byte, so a five-byte id is quoted by its last four.
        // sliced(1) needs at least one byte; both callers pass only ids that idKind() reports as
        // Software.
        m_dialogs.error(window(), QStringLiteral("'%1' is not a valid integer value.").arg(fromAnsi(id.sliced(1))));
        return;
    }
    ShowTitleDetails(*code);
}

void DetailsPanel::softwareListChanged(int selectedCount, qint32 code)
{
    // With no row or several rows, code is not used, and the year and picture of the last title
    // stay.
    if (selectedCount == 1)
        ShowTitleDetails(code);
    else
        clearComments();
}

void DetailsPanel::clearComments()
{
    // Clearing resets the whole document: an Open of a long CD clears the
    // selection of its list, and the memo is usually empty already.
    if (!m_memComments->document()->isEmpty())
        m_memComments->clear();
}

void DetailsPanel::cdListChanged(bool anySelected, QByteArrayView firstSelectedId)
{
    if (!anySelected) {
        clearComments();
        return;
    }
    // With several rows selected, the first one alone decides.
    if (idKind(firstSelectedId) == IdKind::Software)
        showIdDetails(firstSelectedId);
}

void DetailsPanel::cdTreeChanged(bool nodeSelected, QByteArrayView nodeId)
{
    if (!nodeSelected)
        return;
    if (idKind(nodeId) == IdKind::Software)
        showIdDetails(nodeId);
    else
        clearComments();
}

void DetailsPanel::pictureDoubleClicked()
{
    if (m_picturePath.isEmpty())
        return;
    // The constructor gives the window its final size, which loadPicture() needs: the file is
    // decoded again for that size instead of enlarging the small picture from the panel.
    TfrmFullScreen form(window());
    // A non-empty text means failure; its wording is replaced by the fixed message below.
    if (!form.loadPicture(m_picturePath).isEmpty()) {
        m_dialogs.beep();
        m_dialogs.error(window(), QStringLiteral("Wrong Format !!!"));
        return;
    }
    if (m_fullScreenHook)
        m_fullScreenHook(form);
    form.exec();
}

} // namespace lorvo
