#include "startup/ErrorReport.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace {
bool g_open = false;
}

namespace ErrorReport {

QString title(const QString& executablePath)
{
    const QString name = QFileInfo(executablePath).completeBaseName();
    return name.left(1) + name.mid(1).toLower();
}

QString text(const QString& message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void show(const QString& message)
{
    showWithReason(message, QString());
}

void showWithReason(const QString& message, const QString& informative)
{
    if (g_open)
        return;
    g_open = true;
    QMessageBox box(QMessageBox::Critical, title(QCoreApplication::applicationFilePath()),
                    text(message), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ErrorReport"));
    if (!informative.isEmpty())
        box.setInformativeText(informative);
    box.exec();
    g_open = false;
}

bool isOpen()
{
    return g_open;
}

} // namespace ErrorReport
