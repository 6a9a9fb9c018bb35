#include "Application.h"

#include <QApplication>
#include <QFont>

namespace Application {

void setUp()
{
    // The same font as the window's form.
    QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 8));
}

} // namespace Application
