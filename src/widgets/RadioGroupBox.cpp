/*
 * Draws a group box whose frame is broken by its caption, and makes the radio buttons in it a
 * single stop in the tab order. A button is taken on in childEvent() once polished: its key
 * presses then pass through eventFilter() and its toggled signal reaches updateTabStop(). An arrow
 * key thus focuses and clicks a neighbour, and the resulting toggle moves the tab stop there.
 */
#include "widgets/RadioGroupBox.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>

namespace {
constexpr int FrameTop = 6;       // from the top to the frame's top edge
constexpr int CaptionLeft = 8;    // from the left to the gap for the caption
constexpr int CaptionPadding = 4; // between the caption and each end of the gap
constexpr double CornerRadius = 2;
constexpr QRgb FrameColor = 0xff808080;
} // namespace

QRect RadioGroupBox::captionRect() const
{
    const QFontMetrics metrics = fontMetrics();
    return {CaptionLeft, 0, metrics.horizontalAdvance(title()) + 2 * CaptionPadding,
            metrics.height()};
}

void RadioGroupBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect caption = captionRect();
    p.save();
    // Cutting the caption out of the clip leaves the gap in the frame, so nothing has to be
    // painted over behind the text.
    p.setClipRegion(QRegion(rect()) - caption);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(FrameColor));
    // The half pixels put the one-pixel pen on pixel centres; on whole coordinates antialiasing
    // would smear it over two rows.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, FrameTop + 0.5, -0.5, -0.5), CornerRadius,
                      CornerRadius);
    p.restore();
    style()->drawItemText(&p, caption, Qt::AlignCenter | Qt::TextShowMnemonic, palette(),
                          isEnabled(), title(), QPalette::WindowText);
}

void RadioGroupBox::childEvent(QChildEvent* event)
{
    // An item is only a QRadioButton once constructed, which it is by the time it is polished.
    if (event->type() == QEvent::ChildPolished) {
        if (auto* item = qobject_cast<QRadioButton*>(event->child())) {
            item->installEventFilter(this);
            // A button can be polished more than once; the unique connection keeps updateTabStop()
            // from running several times per toggle.
            connect(item, &QAbstractButton::toggled, this, &RadioGroupBox::updateTabStop,
                    Qt::UniqueConnection);
            updateTabStop();
        }
    }
    QGroupBox::childEvent(event);
}

bool RadioGroupBox::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QGroupBox::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    int step = 0;
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        step = -1;
        break;
    case Qt::Key_Down:
    case Qt::Key_Right:
        step = 1;
        break;
    default:
        return QGroupBox::eventFilter(watched, event);
    }
    QList<QRadioButton*> usable;
    for (QRadioButton* item : items()) {
        if (item->isEnabled() && item->isVisibleTo(this))
            usable << item;
    }
    const qsizetype at = usable.indexOf(qobject_cast<QRadioButton*>(watched));
    // Also leaves alone a watched button that is itself disabled or hidden.
    if (at < 0)
        return QGroupBox::eventFilter(watched, event);
    // Adding the size keeps the left operand of % from going negative: with three buttons, up from
    // 0 gives (0 - 1 + 3) % 3 = 2, and down from 2 gives 6 % 3 = 0.
    QRadioButton* next = usable.at((at + step + usable.size()) % usable.size());
    next->setFocus(Qt::TabFocusReason);
    next->click();
    // Consuming the key stops the button's own arrow handling from moving a second time.
    return true;
}

QList<QRadioButton*> RadioGroupBox::items() const
{
    return findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
}

void RadioGroupBox::updateTabStop()
{
    const QList<QRadioButton*> all = items();
    if (all.isEmpty())
        return;
    // With nothing checked the first button is the stop, so Tab can still reach the group.
    QRadioButton* stop = all.first();
    for (QRadioButton* item : all) {
        if (item->isChecked())
            stop = item;
    }
    for (QRadioButton* item : all)
        item->setFocusPolicy(item == stop ? Qt::StrongFocus : Qt::ClickFocus);
}
