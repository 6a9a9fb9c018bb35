#pragma once

/// What every executable of the tester sets up around the creation of its QApplication.
namespace Application {

/**
 * Called before the QApplication is created. On X11, Qt normally paints into an image shared
 * with the X server and, before each frame, waits until the server has let go of the last one;
 * a busy server then holds up the event loop, and with it the effect's writes to the port. The
 * tester sends its few, small frames over the X connection instead, so that the 100 ms beat
 * does not wait on the server. A value the user has set for QT_XCB_NO_MITSHM is kept.
 */
void prepare();

/// The window's font for the whole application, so that the error report matches the window
/// and no second font family is loaded before the first frame. Latin text is laid out without
/// kerning, one glyph after the other by its advance. Every window gets the programs' icon, and
/// the application the name of its desktop entry (@p desktopFileName, without ".desktop"),
/// by which a Wayland compositor finds the windows' icon and name.
void setUp(const char* desktopFileName);

} // namespace Application
