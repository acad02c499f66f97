#pragma once
// The look shared by the windows: the 8-point window font, bold lists on the
// light blue background, blue group captions, and report-style title lists
// with their columns (Title stretched, Size 58 right-aligned, CD Name 80, Code
// hidden).
#include <QColor>
#include <QFont>
#include <QString>

class QBoxLayout;
class QEvent;
class QGroupBox;
class QLabel;
class QScreen;
class QTreeView;
class QWidget;

namespace lorvo {

inline const QColor kListBackground(240, 250, 255);

QFont windowFont();
// Gives a window and every widget in it the window font, keeping each
// widget's weight, now and for every widget added to it later. A widget made
// without a parent, or under a style sheet, would otherwise keep the
// application's default face. Call it once the window has built its children.
void useWindowFace(QWidget* window);
void makeBold(QWidget* w); // the window font, bold
void paintListBackground(QWidget* w);
// A group box with a bold blue caption; its contents keep their own look.
QGroupBox* captionedGroup(const QString& caption, const char* name);
// Whole rows, no tree decoration, fixed row height for long lists, bold, light blue.
void setReportStyle(QTreeView* view);
// Column widths of a title list whose model has the columns Title, Size, CD Name, Code.
void setTitleColumns(QTreeView* view);
// The control's hint: its tooltip, what the status bar shows for it and,
// unless the control was given a name of its own first, what a screen reader
// calls it.
void setHint(QWidget* widget, const QString& hint);
// Moves a window, frame included, to the middle of the screen's free area
// (nothing without a screen).
void centreOnScreen(QWidget* window, QScreen* screen);
// Adds to a dialog's layout a status bar ("StatusBar", with a size grip)
// whose one panel ("StatusBarPanel0") shows hints; returns the panel.
QLabel* addHintBar(QBoxLayout* layout);
// Shows a status-tip event's text in a window's hint panel; false for any other event.
bool showStatusTip(QEvent* event, QLabel* hintPanel);

} // namespace lorvo
