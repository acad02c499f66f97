#pragma once
// The shared CD-set harness with the helpers the editing and state tests use.
#include "gui/cds/cdmodels.h"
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
    // A directory made through the core tree, then shown.
    CDNode* addDirectory(CDNode* parent, const char* name)
    {
        DesignedCD& c = cd();
        CDNode* node = c.tree.addChild(parent, name, "D" + QByteArray::number(c.tree.nextDirectoryNumber()));
        controller->refreshCD(current());
        return node;
    }
};

} // namespace lorvo::test
