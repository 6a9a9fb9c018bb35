#include "startup/ErrorReport.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>

#include <algorithm>

namespace {
bool g_open = false;

// The reason names commands ("tester-paralela-sim", "--list-ports", "sudo modprobe ppdev") that
// a user types as they read them. Qt's line breaking also breaks after a hyphen, so the reason
// is set out here in lines broken at spaces only, each line no wider than the widest of a
// comfortable line and the longest space-free run, and shown without further wrapping.
QString breakAtSpaces(const QString& reason, const QFontMetrics& fm)
{
    int widest = 0;
    for (const QString& w : reason.split(QRegularExpression(QStringLiteral("[ \\n]"))))
        widest = std::max(widest, fm.horizontalAdvance(w));
    const int width = std::max(widest, fm.averageCharWidth() * 64);

    QStringList lines;
    for (const QString& paragraph : reason.split(QLatin1Char('\n'))) {
        QString line;
        bool first = true;
        for (const QString& word : paragraph.split(QLatin1Char(' '))) {
            const QString longer = first ? word : line + QLatin1Char(' ') + word;
            if (first || fm.horizontalAdvance(longer) <= width) {
                line = longer;
            } else {
                lines << line;
                line = word;
            }
            first = false;
        }
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

// The box's own labels would show rich text and open links: what the box shows is a
// message that may quote what the user typed, and is shown as typed.
void showReason(QMessageBox& box, const QString& reason)
{
    box.setInformativeText(reason);
    auto* qtLabel = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!qtLabel || !grid)
        return;
    qtLabel->setTextFormat(Qt::PlainText);
    qtLabel->setOpenExternalLinks(false);
    qtLabel->hide();

    auto* shown = new QLabel(&box);
    shown->setObjectName(QStringLiteral("ErrorReportReason"));
    shown->setTextFormat(Qt::PlainText);
    shown->setWordWrap(false);
    shown->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    shown->setContentsMargins(qtLabel->contentsMargins());
    shown->setTextInteractionFlags(qtLabel->textInteractionFlags() &
                                   ~(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard));
    shown->setText(breakAtSpaces(reason, shown->fontMetrics()));
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(qtLabel), &row, &column, &rowSpan, &columnSpan);
    grid->addWidget(shown, row, column, rowSpan, columnSpan);
}
} // namespace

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
    box.setTextFormat(Qt::PlainText);
    if (!informative.isEmpty())
        showReason(box, informative);
    box.exec();
    g_open = false;
}

bool isOpen()
{
    return g_open;
}

} // namespace ErrorReport
