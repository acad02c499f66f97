#pragma once
// A plain frame around the control that has the keyboard focus. Some styles
// show the focus of a list, a text box or a tool button faintly or not at all
// (an empty list looks the same with and without it); the frame makes it
// visible on every focusable control of the window, in the palette's
// highlight colour.
class QWidget;

namespace lorvo {

// Follows the focus within `window` from now on.
void showFocusRing(QWidget* window);

} // namespace lorvo
