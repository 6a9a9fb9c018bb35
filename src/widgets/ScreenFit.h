#pragma once

class QPoint;
class QWidget;

/**
 * Placing a top-level window inside its screen's available area, whatever the screen's size
 * and scale.
 *
 * A window goes to the position it asks for when its frame fits there, and is moved in where
 * it does not. A window larger than the whole area is made as large as the area and its
 * content scrolls: the content is moved into a scroll area once, keeping its own size.
 */
namespace ScreenFit {

/// Moves @p window to @p position (its frame's top left, in the screen's logical pixels), moved
/// in as far as the frame needs to lie inside the available area; a window that cannot fit is
/// made smaller and scrolls. A window with a layout must hold one widget in it: its content.
void place(QWidget& window, const QPoint& position);

/// Whether @p window's content was put in a scroll area to fit its screen.
bool scrolls(const QWidget& window);

} // namespace ScreenFit
