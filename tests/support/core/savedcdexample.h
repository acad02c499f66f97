#pragma once
// The worked example saved CD shared by the saved-CD reader, writer and
// command tests, and a snapshot of a designed CD for "left exactly as it was"
// checks.
#include "core/cds/designedcd.h"

#include <QByteArray>
#include <QDate>
#include <QList>

namespace lorvo::test {

inline const QDate kExampleDate(2004, 3, 5);

// The lines of the example file, written on 5 March 2004 with "." as the
// separator: label MYCD01, capacity 650, client "No Name".
inline QList<QByteArray> exampleLines()
{
    return {
        "Lorvo Professional 2.20 or higher",
        "Date (D/M/Y) = 05/03/2004",
        "Client = No Name",
        "Label = MYCD01",
        "ID          | CD Name | Size(Mb) | Title",
        "S7          | CD001   |    650.0 | Big Suite",
        "S12         | CD002   |     12.5 | Alpha Tools",
        "M45         | CD003   |     3.25 | Song",
        "---------------------------------------------------------------------------------",
        "Total                     665.75",
        "Capacity                   650.0",
        "#*******************************************************************************#",
        "Structure Information:",
        "S7*Big Suite*0",
        "D1*Tools*0",
        "S12*Alpha Tools*2",
        "M45*Song*2",
    };
}

// Lines as a file holds them, each ended by CR LF.
inline QByteArray joinLines(const QList<QByteArray>& lines)
{
    QByteArray out;
    for (const QByteArray& line : lines)
        out += line + "\r\n";
    return out;
}

// The example file's bytes.
inline QByteArray exampleFile()
{
    return joinLines(exampleLines());
}

// The example CD; its rows stand in title order, as the list shows them. The
// directory takes its number from the tree, as one made in the program does.
inline void makeExample(DesignedCD& cd, char sep)
{
    cd.cdLabel = "MYCD01";
    cd.cdCapacity = 650;
    cd.comparison = Comparison::Title;
    cd.rows = {
        CDRow{"Alpha Tools", QByteArray("12") + sep + "5", "CD002", "S12"},
        CDRow{"Big Suite", QByteArray("650") + sep + "0", "CD001", "S7"},
        CDRow{"Song", QByteArray("3") + sep + "25", "CD003", "M45"},
    };
    cd.tree.ResetTree(cd.cdLabel);
    CDNode* root = cd.tree.root();
    cd.tree.addChild(root, "Big Suite", "S7");
    CDNode* tools = cd.tree.addChild(root, "Tools", "D" + QByteArray::number(cd.tree.nextDirectoryNumber()));
    cd.tree.addChild(tools, "Alpha Tools", "S12");
    cd.tree.addChild(tools, "Song", "M45");
}

// The tree as "id*text*parentIndex" lines in pre-order, root included.
inline QList<QByteArray> treeLines(const CDTree& tree)
{
    QList<QByteArray> out;
    if (!tree.root())
        return out;
    for (const CDNode* node : tree.preorder()) {
        const int parent = node->parent() ? tree.indexOf(node->parent()) : -1;
        out.append(node->id() + '*' + node->text + '*' + QByteArray::number(parent));
    }
    return out;
}

inline QList<QByteArray> rowLines(const std::vector<CDRow>& rows)
{
    QList<QByteArray> out;
    for (const CDRow& row : rows)
        out.append(row.id + '|' + row.cdName + '|' + row.sizeText + '|' + row.title);
    return out;
}

// Everything a load or a save may change.
inline QList<QByteArray> snapshot(const DesignedCD& cd)
{
    QList<QByteArray> out = rowLines(cd.rows);
    out += treeLines(cd.tree);
    out.append("comparison " + QByteArray::number(int(cd.comparison)));
    out.append("counter " + QByteArray::number(cd.tree.directoryCounter()));
    out.append("capacity " + QByteArray::number(cd.cdCapacity));
    out.append("label " + cd.cdLabel);
    out.append("file " + cd.cdFileName.toUtf8());
    return out;
}

} // namespace lorvo::test
