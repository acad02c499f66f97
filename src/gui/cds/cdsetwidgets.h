#pragma once
// The widgets of the main window that show and edit the three designed CDs.
// The main window builds them (with their object names) and hands them over.
#include <array>

class QLabel;
class QLineEdit;
class QProgressBar;
class QStackedWidget;
class QStatusBar;
class QTabWidget;
class QTreeView;
class QWidget;

namespace lorvo {

class TIntegerEdit;

struct CDSetWidgets {
    QWidget* window = nullptr;               // parent of message boxes
    QTabWidget* pageControl = nullptr;       // "PageControl", tabs "tsCD1".."tsCD3"
    std::array<QStackedWidget*, 3> stacks{}; // one per tab: holds the list (index 0) and the tree (index 1)
    std::array<QTreeView*, 3> lists{};       // "lvCD1".."lvCD3" (report-style, 4 columns, Code hidden)
    std::array<QTreeView*, 3> trees{};       // "tvCD1".."tvCD3" (hidden at start)
    QLineEdit* efLabel = nullptr;
    TIntegerEdit* efCapacity = nullptr;
    QLineEdit* efClient = nullptr;
    QLabel* lblFree = nullptr;
    QProgressBar* capacityBar = nullptr; // "pbCapacity": used space against the capacity
    QStatusBar* statusBar = nullptr;     // "StatusBar"; panel 1 shows the file name
    QLabel* statusFilePanel = nullptr;   // the second status panel (width 50)
};

} // namespace lorvo
