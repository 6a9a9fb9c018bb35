#pragma once

/// What every executable of the tester sets up once its QApplication exists.
namespace Application {

/// The window's font for the whole application, so that the error report matches the window
/// and no second font family is loaded before the first frame.
void setUp();

} // namespace Application
