#pragma once
// The shared CD-set harness with the helpers the editing and state tests use.
#include "models/cdmodels.h"
#include "tests/support/gui/cdsetharness.h"

#include <QHeaderView>

namespace lorvo::test {

struct CDHarness : CDSetHarness {
    explicit CDHarness(char sep = '.', qint32 capacity = 675) : CDSetHarness(sep, capacity) {}

    static CDRow software(const char* title, const char* size, qint64 code, const char* cdName = "GAMES")
    {
        return CDRow{title, size, cdName, "S" + QByteArray::number(code)};
    }

    QTreeView* list(int i = -1) const { return w.lists[size_t(i < 0 ? current() : i)]; }
    QTreeView* tree(int i = -1) const { return w.trees[size_t(i < 0 ? current() : i)]; }
    QString freeText() const { return w.lblFree->text(); }

    // Titles of the current CD's rows, in list order.
    QList<QByteArray> rowTitles(int i = -1)
    {
        QList<QByteArray> out;
        for (const CDRow& r : cd(i).rows)
            out.append(r.title);
        return out;
    }
    // Row titles of the list view's selection, in list order.
    QList<QByteArray> selectedTitles(int i = -1)
    {
        QList<QByteArray> out;
        for (int r : controller->selectedRows(i < 0 ? current() : i))
            out.append(cd(i).rows[size_t(r)].title);
        return out;
    }
    // A directory made by Create Directory under parent (the view mode is
    // left as it was; parent stays selected).
    CDNode* addDirectory(const CDNode* parent, const char* name)
    {
        const ViewMode before = controller->viewMode();
        controller->setViewMode(ViewMode::Tree);
        controller->selectNode(current(), parent);
        dialogs.queueInput(QString::fromLatin1(name));
        controller->createDirectory();
        controller->setViewMode(before);
        return parent->children().back().get();
    }
};

} // namespace lorvo::test
