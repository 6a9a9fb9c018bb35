#include "startup/Application.h"

#include "startup/ProgramIcon.h"

#include <QApplication>
#include <QFont>
#include <QIcon>

namespace Application {

void prepare()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

void setUp(const char* desktopFileName)
{
    // The icon of every window, and on Wayland the desktop entry that gives the windows theirs.
    QApplication::setWindowIcon(ProgramIcon::icon());
    QGuiApplication::setDesktopFileName(QString::fromLatin1(desktopFileName));
    // The same font as the window's form. Text in scripts that need no shaping is set from the
    // font's own advances, without kerning, as the form's bitmap font and a dot-matrix panel
    // set it; the shaping engine then stays out of start-up and out of memory.
    QFont font(QStringLiteral("Liberation Sans"), 8);
    font.setStyleStrategy(QFont::PreferNoShaping);
    QApplication::setFont(font);
}

} // namespace Application
