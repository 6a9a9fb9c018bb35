#pragma once

class QPoint;
class QWidget;

/**
 * Placing top-level windows inside their screen's available area, whatever the screen's size
 * and scale.
 *
 * A window goes to the position it asks for when its frame fits there, and is moved in where
 * it does not. A window larger than the whole area is made as large as the area and its
 * content scrolls: the content is moved into a scroll area once, keeping its own size.
 *
 * A window's frame (the window manager's title bar and borders) is known only once the window
 * is shown: until then it counts as nothing. When the window manager reports it, the window is
 * placed again, once for each frame size it reports.
 */
namespace ScreenFit {

/// Moves @p window to @p position (its frame's top left, in the screen's logical pixels), moved
/// in as far as the frame needs to lie inside the available area; a window that cannot fit is
/// made smaller and scrolls. A window with a layout must hold one widget in it: its content.
void place(QWidget& window, const QPoint& position);

/**
 * Places @p first as place() does and @p second beside it, so that neither covers the other.
 *
 * @p second goes to the right of @p first, @p gap pixels apart (frames included), where the
 * screen has room for both: the pair is moved together as far as it needs. Where it has not,
 * below @p first; where neither fits, @p first goes to the area's left (or top) edge and
 * @p second takes the room left beside (or below) it, smaller and scrolling. Where even that
 * room is smaller than MinimumRoom, @p second cannot stand beside @p first: it is left where
 * it is and the function returns false, so that the caller does not show it.
 */
bool placeBeside(QWidget& first, const QPoint& position, QWidget& second, int gap);

/// The smallest room, in logical pixels frame included, that placeBeside gives a second window.
constexpr int MinimumRoomWidth = 240;
constexpr int MinimumRoomHeight = 180;

/// Whether @p window's content was put in a scroll area to fit its screen.
bool scrolls(const QWidget& window);

} // namespace ScreenFit
