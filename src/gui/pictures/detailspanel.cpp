#include "gui/pictures/detailspanel.h"

#include "core/cds/titleid.h"
#include "core/text/codec.h"
#include "core/text/numbers.h"
#include "gui/common/dialogs.h"
#include "gui/pictures/fullscreen.h"
#include "gui/pictures/picturebox.h"

#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>

namespace lorvo {

DetailsPanel::DetailsPanel(Catalogue catalogue, Dialogs& dialogs, QLabel* lblYear, QPlainTextEdit* memComments,
                           PictureBox* dbiPic, QObject* parent)
    : QObject(parent), m_catalogue(std::move(catalogue)), m_dialogs(dialogs), m_lblYear(lblYear),
      m_memComments(memComments), m_dbiPic(dbiPic)
{
    m_memComments->setReadOnly(true);
    m_memComments->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_memComments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(m_dbiPic, &PictureBox::doubleClicked, this, &DetailsPanel::pictureDoubleClicked);
}

QWidget* DetailsPanel::window() const
{
    return m_dbiPic->window();
}

bool DetailsPanel::loadPlaceholder()
{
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
    loadPlaceholder();
}

void DetailsPanel::ShowTitleDetails(qint32 code)
{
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
    if (!loadPlaceholder())
        return;
    const QString path = m_catalogue.picturePath(record->Code);
    if (!QFileInfo::exists(path))
        return;
    const QString error = m_dbiPic->loadFile(path);
    if (!error.isEmpty()) {
        m_dialogs.error(window(), error); // the placeholder stays
        return;
    }
    m_picturePath = path;
}

void DetailsPanel::showIdDetails(QByteArrayView id)
{
    const std::optional<qint32> code = softwareCodeOf(id);
    if (!code) {
        m_dialogs.error(window(), QStringLiteral("'%1' is not a valid integer value.").arg(fromAnsi(id.sliced(1))));
        return;
    }
    ShowTitleDetails(*code);
}

void DetailsPanel::softwareListChanged(int selectedCount, qint32 code)
{
    if (selectedCount == 1)
        ShowTitleDetails(code);
    else
        m_memComments->clear();
}

void DetailsPanel::cdListChanged(bool anySelected, QByteArrayView firstSelectedId)
{
    if (!anySelected) {
        m_memComments->clear();
        return;
    }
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
        m_memComments->clear();
}

void DetailsPanel::pictureDoubleClicked()
{
    if (m_picturePath.isEmpty())
        return;
    TfrmFullScreen form(window());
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
