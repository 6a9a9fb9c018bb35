#include "widgets/ScreenFit.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QLoggingCategory>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

// QT_LOGGING_RULES=tester.screenfit.debug=true says every placement and every frame reported.
Q_LOGGING_CATEGORY(lcScreenFit, "tester.screenfit", QtWarningMsg)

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

void intend(QWidget& window, const QRect& frameAndSize);

// Moves the frame of @p window to @p position. A window on screen is moved by its platform
// window, which knows the frame the window manager reported: the widget learns of a new frame
// only with its next move, and would put the window where its frame used to be.
void moveFrame(QWidget& window, const QPoint& position)
{
    if (window.isVisible() && window.windowHandle()) {
        // The window's own position, from the frame's: what the window system places exactly,
        // whatever it has read of the frame so far.
        const QMargins frame = window.windowHandle()->frameMargins();
        window.windowHandle()->setPosition(position + QPoint(frame.left(), frame.top()));
    } else {
        window.move(position);
    }
}

// Moves @p window to @p position, moved in as far as its frame needs to lie inside @p area,
// made smaller and scrolling where it cannot fit there; returns where its frame now stands.
QPoint fitInto(QWidget& window, const QPoint& position, const QRect& area)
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
    moveFrame(window, QPoint(x, y));
    intend(window, QRect(QPoint(x, y), window.size()));
    qCDebug(lcScreenFit) << window.objectName() << "at" << QPoint(x, y) << "size" << window.size()
                         << "frame" << frameOf(window) << "in" << area
                         << (scrollArea(window) ? "scrolls" : "");
    return {x, y};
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

// Places a window again once the window manager has taken it in and reported its frame.
//
// On X11 the frame's size comes as the property _NET_FRAME_EXTENTS, after the window is
// mapped, and may come after every Qt event the mapping brings; while the window manager takes
// the window in, Qt may read a frame half built, and the window manager may answer a move or a
// resize asked for before with the geometry the window had before. So nothing is done on any
// one event: each (a change of a property of the window, a move or a resize the window system
// reports, an exposure) restarts a short wait, and once the window system has been quiet for
// it, the window is placed again if its frame is new, or, for a few seconds after it was first
// shown and a few times at most, if it is not where and as large as it was placed. A frame
// reported while the window is hidden (the window manager lets it go) is no new frame.
class FrameWatcher : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT // findChild() finds it by its class (Qt 6.8 insists)

public:
    static constexpr const char* Name = "screenFitFrameWatcher";
    static constexpr int QuietMs = 80;
    static constexpr int RecheckMs = 250;
    static constexpr int SettlingMs = 3000;
    static constexpr int MaxCorrections = 4;

    static FrameWatcher& of(QWidget& window)
    {
        auto* watcher =
            window.findChild<FrameWatcher*>(QLatin1String(Name), Qt::FindDirectChildrenOnly);
        if (!watcher) {
            watcher = new FrameWatcher(window);
            window.installEventFilter(watcher);
            if (QGuiApplication::platformName() == QLatin1String("xcb"))
                QCoreApplication::instance()->installNativeEventFilter(watcher);
        }
        return *watcher;
    }

    static void watch(QWidget& window, std::function<void()> placeAgain)
    {
        FrameWatcher& watcher = of(window);
        watcher.m_placeAgain = std::move(placeAgain);
        const QMargins frame = frameOf(window);
        if (plausible(frame) && !frame.isNull())
            watcher.m_frame = frame;
    }

    void setIntended(const QRect& frameAndSize) { m_intended = frameAndSize; }

    ~FrameWatcher() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    FrameWatcher(const FrameWatcher&) = delete;
    FrameWatcher& operator=(const FrameWatcher&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        // The X protocol's PropertyNotify: code 28, then the sequence number, the window.
        struct PropertyNotify {
            quint8 responseType;
            quint8 pad;
            quint16 sequence;
            quint32 window;
        };
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const PropertyNotify*>(message);
        if ((event->responseType & 0x7f) == 28 && m_window.internalWinId() &&
            event->window == quint32(m_window.internalWinId()))
            m_quiet.start();
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            if (!m_shown.isValid())
                m_shown.start();
            m_quiet.start();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            // Only the window system says where the window really is.
            if (event->spontaneous())
                m_quiet.start();
            break;
        case QEvent::Expose:
        case QEvent::WindowActivate:
            m_quiet.start();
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
        m_quiet.setSingleShot(true);
        m_quiet.setInterval(QuietMs);
        connect(&m_quiet, &QTimer::timeout, this, &FrameWatcher::settle);
        m_recheck.setSingleShot(true);
        m_recheck.setInterval(RecheckMs);
        connect(&m_recheck, &QTimer::timeout, this, &FrameWatcher::settle);
    }

    // Margins read while the window manager builds the frame can be anything.
    static bool plausible(const QMargins& frame)
    {
        constexpr int Largest = 200;
        for (const int side : {frame.left(), frame.top(), frame.right(), frame.bottom()}) {
            if (side < 0 || side > Largest)
                return false;
        }
        return true;
    }

    // Whether the window stands where and as it was placed, give or take the pixel that
    // rounding at a fractional scale moves it.
    bool asPlaced() const
    {
        const QPoint at = m_window.windowHandle()->framePosition();
        const QSize size = m_window.size();
        const auto near = [](int a, int b) {
            return std::abs(a - b) <= 1;
        };
        return near(at.x(), m_intended.x()) && near(at.y(), m_intended.y()) &&
               near(size.width(), m_intended.width()) && near(size.height(), m_intended.height());
    }

    void settle()
    {
        // A Wayland compositor places the windows itself and tells no client where they are:
        // there is nothing to correct, and moving or resizing a window the user is clicking
        // on there loses the click.
        if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
            return;
        if (!m_window.isVisible() || !m_window.windowHandle() || !m_placeAgain)
            return;
        // A frame reported with no event that Qt passes on is seen at the next look: until the
        // window has settled, it is looked at again now and then.
        if (m_shown.isValid() && m_shown.elapsed() < SettlingMs)
            m_recheck.start();
        const QMargins frame = m_window.windowHandle()->frameMargins();
        if (!plausible(frame))
            return; // a later event brings the frame built
        const bool newFrame = !frame.isNull() && frame != m_frame;
        const bool astray = !newFrame && m_intended.isValid() && m_shown.isValid() &&
                            m_shown.elapsed() < SettlingMs && m_corrections < MaxCorrections &&
                            !asPlaced();
        if (!newFrame && !astray)
            return;
        if (newFrame) {
            qCDebug(lcScreenFit) << m_window.objectName() << "has a new frame" << frame << "after"
                                 << m_frame;
            m_frame = frame;
        } else {
            ++m_corrections;
            qCDebug(lcScreenFit) << m_window.objectName() << "is at"
                                 << m_window.windowHandle()->framePosition() << m_window.size()
                                 << "placed at" << m_intended;
        }
        const auto placeAgain = m_placeAgain;
        placeAgain();
    }

    QWidget& m_window;
    QMargins m_frame;
    QRect m_intended;
    QElapsedTimer m_shown;
    QTimer m_quiet;
    QTimer m_recheck;
    int m_corrections = 0;
    std::function<void()> m_placeAgain;
};

void intend(QWidget& window, const QRect& frameAndSize)
{
    FrameWatcher::of(window).setIntended(frameAndSize);
}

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
    QPoint at = fitInto(first, position, area);
    const QSize outer1 = first.size() + extraOf(frameOf(first));
    const QSize outer2 = naturalSize(second) + extraOf(frameOf(second));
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
    moveFrame(first, at);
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

#include "ScreenFit.moc"
