#include "widgets/ScreenFit.h"

#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

const char* const ScrollAreaName = "screenFitScrollArea";

QScrollArea* scrollArea(const QWidget& window)
{
    return window.findChild<QScrollArea*>(QLatin1String(ScrollAreaName),
                                          Qt::FindDirectChildrenOnly);
}

// The window's content, at its own size, into a scroll area that fills the window. Built only
// where a window does not fit, so that a window that fits pays nothing for it.
QScrollArea* makeScrollable(QWidget& window)
{
    auto* area = new QScrollArea;
    area->setObjectName(QLatin1String(ScrollAreaName));
    area->setFrameShape(QFrame::NoFrame);
    area->setBackgroundRole(QPalette::Window);
    // Tab goes from control to control, as without it; the area shows the one with the focus.
    area->setFocusPolicy(Qt::NoFocus);
    if (QLayout* layout = window.layout()) {
        QWidget* content = layout->itemAt(0)->widget();
        layout->removeWidget(content);
        content->setFixedSize(content->sizeHint().expandedTo(content->minimumSizeHint()));
        area->setWidget(content);
        layout->addWidget(area);
        return area;
    }
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("content"));
    content->setFixedSize(window.size());
    // A widget given a new parent goes to the end of the focus chain: the tab order is taken
    // before and set again after.
    QList<QWidget*> tabOrder;
    for (QWidget* next = window.nextInFocusChain(); next && next != &window;
         next = next->nextInFocusChain())
        tabOrder << next;
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            continue;
        const bool hidden = child->isHidden();
        child->setParent(content);
        child->setHidden(hidden);
    }
    area->setWidget(content);
    for (qsizetype i = 0; i + 1 < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i], tabOrder[i + 1]);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area);
    return area;
}

} // namespace

namespace ScreenFit {

void place(QWidget& window, const QPoint& position)
{
    if (!window.isWindow())
        return;
    // The frame's margins are the platform window's: it exists once asked for.
    window.winId();
    const QScreen* screen = window.screen();
    const QMargins frame =
        window.windowHandle() ? window.windowHandle()->frameMargins() : QMargins();
    const QSize frameExtra(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QRect available = screen ? screen->availableGeometry() : QRect(position, window.size());

    QSize size = window.size();
    if (QScrollArea* area = scrollArea(window))
        size = area->widget()->size();
    else if (window.layout())
        size = window.sizeHint().expandedTo(window.minimumSizeHint());
    const bool tooWide = size.width() + frameExtra.width() > available.width();
    const bool tooHigh = size.height() + frameExtra.height() > available.height();
    if (tooWide || tooHigh || scrollArea(window)) {
        QScrollArea* area = scrollArea(window);
        if (!area)
            area = makeScrollable(window);
        // A scroll bar across one side takes room from the other.
        const int bar = window.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
        const QSize room = available.size() - frameExtra;
        QSize wanted(size.width() + (tooHigh ? bar : 0), size.height() + (tooWide ? bar : 0));
        if (wanted.width() > room.width() && !tooWide)
            wanted.rheight() += bar;
        window.setMinimumSize(0, 0);
        window.resize(wanted.boundedTo(room));
    }

    const QSize outer = window.size() + frameExtra;
    const int x = std::clamp(position.x(), available.left(),
                             std::max(available.left(), available.right() + 1 - outer.width()));
    const int y = std::clamp(position.y(), available.top(),
                             std::max(available.top(), available.bottom() + 1 - outer.height()));
    window.move(x, y);
}

bool scrolls(const QWidget& window)
{
    return scrollArea(window) != nullptr;
}

} // namespace ScreenFit
