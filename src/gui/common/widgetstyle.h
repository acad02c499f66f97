#pragma once
// The look shared by the windows: the 8-point window font, bold lists on the
// light blue background, blue group captions, and report-style title lists
// with their columns (Title stretched, Size 58 right-aligned, CD Name 80, Code
// hidden).
#include <QColor>
#include <QFont>
#include <QSize>
#include <QString>

class QBoxLayout;
class QEvent;
class QGroupBox;
class QLabel;
class QPalette;
class QPoint;
class QRect;
class QScreen;
class QAbstractItemView;
class QHeaderView;
class QWidget;

namespace lorvo {

inline const QColor kListBackground(240, 250, 255);
// What goes with the fixed background, whatever the palette: black text,
// and a selection fill dark enough for white text.
inline const QColor kListText(0, 0, 0);
inline const QColor kListSelectionFill(0, 84, 166);
// Group captions on the light window.
inline const QColor kCaptionColour(0, 0, 255);

// Contrast of two colours by their relative luminance: 1 (none) to 21.
double contrastRatio(const QColor& a, const QColor& b);
// A selected row's fill and text on the fixed background: the palette's own
// pair where its text reads on its fill at 4.5:1 and the fill stands out from
// the background at 3:1, else white on kListSelectionFill.
struct SelectionColours {
    QColor fill;
    QColor text;
};
SelectionColours listSelection(const QPalette& palette);
// The caption colour on a window of this colour: kCaptionColour, or on a
// window too dark for it the least lightened tint of it that reads at 3:1.
QColor captionColour(const QColor& window);

QFont windowFont();
// Gives a window and every widget in it the window font, keeping each
// widget's weight, now and for every widget added to it later. A widget made
// without a parent, or under a style sheet, would otherwise keep the
// application's default face. Call it once the window has built its children.
void useWindowFace(QWidget* window);
void makeBold(QWidget* w); // the window font, bold
// The fixed light background with its text and selection colours.
void paintListBackground(QWidget* w);
// A group box with a bold blue caption (captionColour of the application's
// window); its contents keep their own look.
QGroupBox* captionedGroup(const QString& caption, const char* name);
// Whole rows, no tree decoration, fixed row height for long lists, bold, light blue.
void setReportStyle(QAbstractItemView* view);
// The column header of a tree view or a table view (nullptr for other views).
QHeaderView* columnHeader(const QAbstractItemView* view);
// Column widths of a title list whose model has the columns Title, Size, CD Name, Code.
void setTitleColumns(QAbstractItemView* view);
// The control's hint: its tooltip, what the status bar shows for it and,
// unless the control was given a name of its own first, what a screen reader
// calls it.
void setHint(QWidget* widget, const QString& hint);
// Moves a window, frame included, to the middle of the screen's free area
// (nothing without a screen).
void centreOnScreen(QWidget* window, QScreen* screen);
// Where a second window goes: one step down and right of the previous
// window's frame, or back at the top left of the free area where the step
// would take any of its frame off it.
QPoint cascadedPosition(const QRect& previousFrame, const QSize& frameSize, const QRect& available);
// Moves a window, frame included, to cascadedPosition from `previous` on the
// screen's free area (nothing without a screen).
void cascadeFrom(QWidget* window, const QWidget* previous, QScreen* screen);
// Adds to a dialog's layout a status bar ("StatusBar", with a size grip)
// whose one panel ("StatusBarPanel0") shows hints; returns the panel.
QLabel* addHintBar(QBoxLayout* layout);
// Shows a status-tip event's text in a window's hint panel; false for any other event.
bool showStatusTip(QEvent* event, QLabel* hintPanel);

} // namespace lorvo
