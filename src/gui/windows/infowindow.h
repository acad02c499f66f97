#pragma once
// The Info window: the catalogue owner's details from info.txt and the
// remarks document, read-only. It is filled while it is created, reading both
// files afresh; each of the two steps gives up silently on its own failure.
#include "core/catalogue/catalogue.h"

#include <QDialog>

class QLabel;
class QTextEdit;

namespace lorvo {

class TfrmInfo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInfo(const Catalogue& catalogue, QWidget* parent = nullptr);

    // The Info command: a new window owned by `owner`, shown modally and
    // destroyed when it closes.
    static void showModal(const Catalogue& catalogue, QWidget* owner);

    // The value label of the object name own, adr, em, webp, tel or version.
    QLabel* value(const char* name) const;
    QTextEdit* remarks() const { return m_rem; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void fillInfo();
    void fillRemarks();

    Catalogue m_catalogue;
    QLabel* m_values[6] = {};
    QTextEdit* m_rem = nullptr;
    QLabel* m_hintPanel = nullptr;
    bool m_centred = false;
};

} // namespace lorvo
