#include "widgets/ScreenFit.h"

#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <functional>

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
    // A window drawn in a style of its own keeps it on its scroll bars.
    if (window.testAttribute(Qt::WA_SetStyle)) {
        area->setStyle(window.style());
        for (QWidget* part : area->findChildren<QWidget*>())
            part->setStyle(window.style());
    }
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

QMargins frameOf(QWidget& window)
{
    // The frame's margins are the platform window's: it exists once asked for.
    window.winId();
    return window.windowHandle() ? window.windowHandle()->frameMargins() : QMargins();
}

QSize extraOf(const QMargins& frame)
{
    return {frame.left() + frame.right(), frame.top() + frame.bottom()};
}

// The size the window's content asks for, without its frame.
QSize naturalSize(QWidget& window)
{
    if (QScrollArea* area = scrollArea(window))
        return area->widget()->size();
    if (window.layout())
        return window.sizeHint().expandedTo(window.minimumSizeHint());
    return window.size();
}

// Moves @p window to @p position, moved in as far as its frame needs to lie inside @p area,
// made smaller and scrolling where it cannot fit there.
void fitInto(QWidget& window, const QPoint& position, const QRect& area)
{
    const QSize frameExtra = extraOf(frameOf(window));
    const QSize size = naturalSize(window);
    const bool tooWide = size.width() + frameExtra.width() > area.width();
    const bool tooHigh = size.height() + frameExtra.height() > area.height();
    if (tooWide || tooHigh || scrollArea(window)) {
        QScrollArea* scroller = scrollArea(window);
        if (!scroller)
            scroller = makeScrollable(window);
        // A scroll bar across one side takes room from the other.
        const int bar = window.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroller);
        const QSize room = area.size() - frameExtra;
        QSize wanted(size.width() + (tooHigh ? bar : 0), size.height() + (tooWide ? bar : 0));
        if (wanted.width() > room.width() && !tooWide)
            wanted.rheight() += bar;
        window.setMinimumSize(0, 0);
        window.resize(wanted.boundedTo(room));
    }

    const QSize outer = window.size() + frameExtra;
    const int x = std::clamp(position.x(), area.left(),
                             std::max(area.left(), area.right() + 1 - outer.width()));
    const int y = std::clamp(position.y(), area.top(),
                             std::max(area.top(), area.bottom() + 1 - outer.height()));
    window.move(x, y);
}

QRect availableArea(QWidget& window, const QPoint& position)
{
    const QScreen* screen = window.screen();
    if (!screen)
        return QRect(position, window.size());
    const QRect area = screen->availableGeometry();
    // At a fractional scale, positions, sizes and the frame's margins are each rounded to
    // whole logical pixels on their way to the screen's, and the frame then lands up to a
    // pixel past where it was placed: a window placed right at an edge ran a pixel off the
    // screen. The margin kept from the edges absorbs that.
    const qreal ratio = screen->devicePixelRatio();
    if (ratio != std::floor(ratio))
        return area.adjusted(1, 1, -2, -2);
    return area;
}

// Places a window again when the window manager reports a frame of another size than the one
// it was placed with. Hidden, a window loses its frame (the window manager lets it go): that
// is no new frame, and the window keeps where it is.
class FrameWatcher : public QObject {
public:
    static constexpr const char* Name = "screenFitFrameWatcher";

    static void watch(QWidget& window, std::function<void()> placeAgain)
    {
        auto* watcher =
            window.findChild<FrameWatcher*>(QLatin1String(Name), Qt::FindDirectChildrenOnly);
        if (!watcher) {
            watcher = new FrameWatcher(window);
            window.installEventFilter(watcher);
        }
        watcher->m_placeAgain = std::move(placeAgain);
        const QMargins frame = frameOf(window);
        if (!frame.isNull())
            watcher->m_frame = frame;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Expose:
        case QEvent::WindowActivate:
        case QEvent::ActivationChange:
            check();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    explicit FrameWatcher(QWidget& window)
        : QObject(&window)
        , m_window(window)
    {
        setObjectName(QLatin1String(Name));
    }

    void check()
    {
        if (!m_window.isVisible() || !m_window.windowHandle() || !m_placeAgain)
            return;
        const QMargins frame = m_window.windowHandle()->frameMargins();
        if (frame.isNull() || frame == m_frame)
            return;
        m_frame = frame;
        // Placing moves the window, which comes back here with the same frame.
        const auto placeAgain = m_placeAgain;
        placeAgain();
    }

    QWidget& m_window;
    QMargins m_frame;
    std::function<void()> m_placeAgain;
};

} // namespace

namespace ScreenFit {

void place(QWidget& window, const QPoint& position)
{
    if (!window.isWindow())
        return;
    fitInto(window, position, availableArea(window, position));
    QWidget* target = &window;
    FrameWatcher::watch(window, [target, position] {
        fitInto(*target, position, availableArea(*target, position));
    });
}

bool placeBeside(QWidget& first, const QPoint& position, QWidget& second, int gap)
{
    if (!first.isWindow() || !second.isWindow())
        return false;
    const QRect area = availableArea(first, position);
    fitInto(first, position, area);
    const QSize outer1 = first.size() + extraOf(frameOf(first));
    const QSize outer2 = naturalSize(second) + extraOf(frameOf(second));
    QPoint at = first.pos();
    QRect room;
    bool toTheRight = true;
    if (outer1.width() + gap + outer2.width() <= area.width()) {
        // Side by side: the pair moves left as far as the second window needs.
        at.rx() = std::min(at.x(), area.right() + 1 - (outer1.width() + gap + outer2.width()));
        room = QRect(at.x() + outer1.width() + gap, area.top(), outer2.width(), area.height());
    } else if (outer1.height() + gap + outer2.height() <= area.height() &&
               outer2.width() <= area.width()) {
        at.ry() = std::min(at.y(), area.bottom() + 1 - (outer1.height() + gap + outer2.height()));
        toTheRight = false;
        room = QRect(area.left(), at.y() + outer1.height() + gap, area.width(), outer2.height());
    } else {
        // The first window at the area's edge, the second in what is left beside or below it.
        const QRect right(area.left() + outer1.width() + gap, area.top(),
                          area.width() - outer1.width() - gap, area.height());
        const QRect below(area.left(), area.top() + outer1.height() + gap, area.width(),
                          area.height() - outer1.height() - gap);
        const auto fits = [](const QRect& r) {
            return r.width() >= MinimumRoomWidth && r.height() >= MinimumRoomHeight;
        };
        const auto surface = [](const QRect& r) {
            return qint64(r.width()) * r.height();
        };
        const bool useRight = fits(right) && (!fits(below) || surface(right) >= surface(below));
        if (!useRight && !fits(below))
            return false;
        if (useRight) {
            at.rx() = area.left();
            room = right;
        } else {
            at.ry() = area.top();
            toTheRight = false;
            room = below;
        }
    }
    first.move(at);
    fitInto(second, toTheRight ? QPoint(room.left(), at.y()) : QPoint(at.x(), room.top()), room);

    QWidget* one = &first;
    QWidget* other = &second;
    const auto again = [one, position, other, gap] {
        // A frame that leaves no room hides the second window, as if there had been none.
        if (!placeBeside(*one, position, *other, gap))
            other->hide();
    };
    FrameWatcher::watch(first, again);
    FrameWatcher::watch(second, again);
    return true;
}

bool scrolls(const QWidget& window)
{
    return scrollArea(window) != nullptr;
}

} // namespace ScreenFit
