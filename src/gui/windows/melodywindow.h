#pragma once
// The Melodies window: the melodies of one album, which the user adds to the
// current designed CD by Add, a double click or a drag. Non-modal; every
// successful open makes a new one, owned by the main window, and closing it
// destroys it.
#include "core/catalogue/catalogue.h"
#include "core/cds/designedcd.h"
#include "core/text/ordering.h"

#include <QWidget>
#include <functional>
#include <vector>

class QAction;
class QGroupBox;
class QLabel;
class QPushButton;

namespace lorvo {

class Dialogs;
class MelodyListModel;
class TitleListView;

// What a Melodies window needs from the window that opens it.
struct MelodyWindowContext {
    Catalogue catalogue;
    Dialogs* dialogs = nullptr; // file errors of an open
    char decimalSeparator = '.';
    // The add routine of the designed CDs, given the rows to add in display order.
    std::function<void(const std::vector<CDRow>&)> addTitles;
    // The main window's Best Fill, for the list's menu and its keys (may be null).
    QAction* bestFill = nullptr;
    QWidget* owner = nullptr; // owns the windows and parents the error boxes
};

class TfrmMelody : public QWidget {
    Q_OBJECT
public:
    // A hidden, empty window owned by context.owner.
    explicit TfrmMelody(const MelodyWindowContext& context);
    ~TfrmMelody() override;

    // Opens a window for an album chosen in a list (the software list or a
    // designed CD's list): fills it, takes the row's title as its caption and
    // the first 8 characters of the row's CD name as the album CD name, and
    // shows it, also when the album has no melody. When Melody.scl cannot be
    // read the error is shown and no window is left.
    static TfrmMelody* openForListRow(const MelodyWindowContext& context, qint32 albumCode, QByteArrayView title,
                                      QByteArrayView cdName);
    // Opens a window for an album chosen in a designed CD's tree: as above,
    // but an album without melodies shows no window, and the album CD name
    // comes from the album's record in Main.scl. Null when nothing was shown.
    static TfrmMelody* openForTreeNode(const MelodyWindowContext& context, qint32 albumCode, QByteArrayView title);

    // Lists the album's melodies in Melody.scl order; returns their number.
    // Throws FileError (the rows read before the failure stay).
    int fill(qint32 albumCode);
    // The group caption (the album's title) and the album CD name (the first
    // 8 characters of cdName).
    void setAlbum(QByteArrayView title, QByteArrayView cdName);
    QByteArray albumCDName() const;

    TitleListView* melodyList() const { return m_lvMelody; }
    MelodyListModel* melodyModel() const { return m_model; }
    // The list's comparison in force (None until Title or Size was clicked).
    Comparison comparison() const { return m_comparison; }
    // The selected melodies as designed-CD rows, in display order.
    std::vector<CDRow> selectedTitles() const;

public slots:
    // Add, a double click on the list, a drop of this list's rows on a designed CD.
    void btnAddClick();
    // Close, Escape.
    void btnCloseClick();
    void lvMelodyColumnClick(int column);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    MelodyWindowContext m_context;
    Comparison m_comparison = Comparison::None;
    bool m_centred = false;
    MelodyListModel* m_model = nullptr;
    QGroupBox* m_gbMelodies = nullptr;
    TitleListView* m_lvMelody = nullptr;
    QPushButton* m_btnAdd = nullptr;
    QPushButton* m_btnClose = nullptr;
    QLabel* m_hintPanel = nullptr;
};

} // namespace lorvo
