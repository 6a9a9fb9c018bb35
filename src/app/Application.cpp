#include "Application.h"

#include <QApplication>
#include <QFont>

namespace Application {

void prepare()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

void setUp()
{
    // The same font as the window's form.
    QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 8));
}

} // namespace Application
