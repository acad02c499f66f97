#pragma once
// The shared CD-set harness with a fixture catalogue and the saved-CD
// commands over it, a fixed clock and a folder for the files written.
#include "core/catalogue/catalogue.h"
#include "core/cds/designedcd.h"
#include "gui/savedcd/savedcdcommands.h"
#include "models/cdmodels.h"
#include "tests/support/core/fixture.h"
#include "tests/support/core/savedcdexample.h"
#include "tests/support/gui/cdsetharness.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace lorvo::test {

// Scripted dialogs that also let a test look at the window when an error box
// comes up (the real box runs an event loop that repaints it).
class WatchedDialogs : public ScriptedDialogs {
public:
    std::function<void(const QString&)> onError;
    void error(QWidget* parent, const QString& text, const QString& detail = QString()) override
    {
        ScriptedDialogs::error(parent, text, detail);
        if (onError)
            onError(text);
    }
};

struct SavedCDHarness : BasicCDSetHarness<WatchedDialogs> {
    explicit SavedCDHarness(char sep = '.', qint32 capacity = 650) : BasicCDSetHarness(sep, capacity), sep(sep)
    {
        fx.addCategory(1, "Games")
            .addSoftware(7, "Big Suite", 6500000, "CD001", 1)
            .addSoftware(12, "Alpha Tools", 125000, "CD002", 1)
            .addSoftware(3, "Zeta Game", 1000000, "CD004", 1)
            .addSoftware(4, "Echo", 500000, "CD005", 1)
            .addMelody(45, 7, "Song", 32500)
            .addMelody(46, 7, "Tune", 10000);
        if (!fx.write())
            qFatal("cannot write the fixture catalogue");
        catalogue = std::make_unique<Catalogue>(fx.folder());
        commands = std::make_unique<SavedCDCommands>(
            *controller, dialogs, *catalogue, [this] { return today; }, sep);
    }

    static CDRow row(const char* title, const QByteArray& size, const char* cdName, const char* id)
    {
        return CDRow{title, size, cdName, id};
    }

    QString outPath(const QString& name) const { return out.filePath(name); }

    // A size text in the harness's number format ("12.5" -> "12,5" with ',').
    QByteArray size(QByteArray text) const { return text.replace('.', sep); }

    // The worked example put into CD i and shown.
    void makeExample(int i)
    {
        DesignedCD example;
        test::makeExample(example, sep);
        put(i, example);
    }

    // Titles of CD i as its list view shows them, top to bottom.
    QStringList shownTitles(int i)
    {
        QStringList out;
        const CDListModel* model = controller->cdSet().listModel(i);
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->data(model->index(r, CDListModel::Title)).toString();
        return out;
    }

    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static bool writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }

    // Everything of CD i that a load or save may change, and the fields that show it.
    struct Snapshot {
        QList<QByteArray> rows;
        QList<QByteArray> tree;
        QByteArray label;
        qint32 capacity = 0;
        QString fileName;
        Comparison comparison = Comparison::None;
        QString tab, labelField, capacityField, client, free, status;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot snapshot(int i)
    {
        const DesignedCD& c = cd(i);
        return Snapshot{rowLines(c.rows),     treeLines(c.tree),  c.cdLabel,         c.cdCapacity,
                        c.cdFileName,         c.comparison,       tabCaption(i),     w.efLabel->text(),
                        w.efCapacity->text(), w.efClient->text(), w.lblFree->text(), w.statusFilePanel->text()};
    }

    char sep;
    QDate today = kExampleDate;
    CatalogueFixture fx;
    std::unique_ptr<Catalogue> catalogue;
    QTemporaryDir out;
    // Declared after the base's controller, so it goes first: the commands
    // refer to the controller, the controller to the widgets.
    std::unique_ptr<SavedCDCommands> commands;
};

} // namespace lorvo::test
