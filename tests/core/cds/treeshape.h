#pragma once
// A compact picture of a tree for the tree and edit-rule tests.
#include "core/cds/cdtree.h"

#include <QByteArray>

namespace lorvo::test {

// "R[D1[S1],S2]" lists ids in tree order.
inline QByteArray shape(const CDNode* n)
{
    QByteArray out = n->id();
    if (!n->children().empty()) {
        out += '[';
        for (size_t i = 0; i < n->children().size(); ++i) {
            if (i)
                out += ',';
            out += shape(n->children()[i].get());
        }
        out += ']';
    }
    return out;
}

inline QByteArray shape(const CDTree& t)
{
    return t.root() ? shape(t.root()) : QByteArray();
}

} // namespace lorvo::test
