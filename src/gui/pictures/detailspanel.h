#pragma once
// The details panel: the chosen title's comments (memComments, in the
// "Comments" group), year (lblYear) and picture (dbiPic), and the full-screen
// view of that picture. It builds and owns these widgets; the main window
// places the panel and calls the selection reactions.
//
// After a failure the box never shows a picture that does not belong to the
// shown title: when the placeholder cannot be loaded the box is left empty,
// and when a title picture cannot be decoded the placeholder stays. In both
// cases PicturePath is empty, so a double click does nothing.
#include "core/catalogue/catalogue.h"

#include <QByteArrayView>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QPlainTextEdit;

namespace lorvo {

class Dialogs;
class PictureBox;
class TfrmFullScreen;

class DetailsPanel : public QWidget {
    Q_OBJECT
public:
    DetailsPanel(Catalogue catalogue, Dialogs& dialogs, QWidget* parent = nullptr);

    // Choosing a category: NoPic.jpg shown, PicturePath empty.
    void showPlaceholder();

    // Looks the title up and shows its comments, year and picture. A title
    // that is not found, or a catalogue that cannot be read, leaves the panel
    // as it was (the latter with an error box).
    void ShowTitleDetails(qint32 code);

    // The software list's selection changed: details for exactly one row,
    // otherwise only the comments are cleared.
    void softwareListChanged(int selectedCount, qint32 code);
    // A designed-CD list's selection changed: details of the first selected
    // row when it is a software title; a melody changes nothing; no selection
    // clears the comments.
    void cdListChanged(bool anySelected, QByteArrayView firstSelectedId);
    // A designed-CD tree's selection changed: details of a software node;
    // any other node clears the comments; no node changes nothing.
    void cdTreeChanged(bool nodeSelected, QByteArrayView nodeId);

    // Full path of the title picture shown, empty while the placeholder is.
    const QString& picturePath() const { return m_picturePath; }

    // Opens the shown title picture full screen and waits until it closes.
    // Nothing when PicturePath is empty; a beep and "Wrong Format !!!" when it
    // cannot be loaded.
    void pictureDoubleClicked();

    // Called with the full-screen window after its picture is loaded and just
    // before it runs modally, so a test can queue the steps that close it.
    using FullScreenHook = std::function<void(TfrmFullScreen&)>;
    void setFullScreenHook(FullScreenHook hook) { m_fullScreenHook = std::move(hook); }

private:
    bool loadPlaceholder(); // false after reporting the failure
    void showIdDetails(QByteArrayView id);
    void clearComments();

    Catalogue m_catalogue;
    Dialogs& m_dialogs;
    QLabel* m_lblYear = nullptr;
    QPlainTextEdit* m_memComments = nullptr;
    PictureBox* m_dbiPic = nullptr;
    QString m_picturePath;
    FullScreenHook m_fullScreenHook;
};

} // namespace lorvo
