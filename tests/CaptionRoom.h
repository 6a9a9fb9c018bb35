#pragma once

// The width a control's caption needs against the width its style gives it, for the checks
// that no caption is cut: at every scale (tst_scales) and under every style (tst_colours).

#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>

// The width a control's text needs against the width it has, in logical pixels.
struct Room {
    qreal needed = 0;
    int available = 0;
};

inline Room captionRoom(QWidget& widget)
{
    const QFontMetricsF metrics(widget.font());
    if (auto* label = qobject_cast<QLabel*>(&widget))
        return {metrics.horizontalAdvance(label->text()), label->contentsRect().width()};
    if (auto* edit = qobject_cast<QLineEdit*>(&widget)) {
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.lineWidth =
            edit->hasFrame()
                ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                : 0;
        const QRect contents =
            edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        // Two pixels each side of the text, and one for the cursor.
        return {metrics.horizontalAdvance(edit->text()) + 5, contents.width()};
    }
    if (auto* push = qobject_cast<QPushButton*>(&widget)) {
        QStyleOptionButton option;
        option.initFrom(push);
        option.text = push->text();
        option.icon = push->icon();
        option.iconSize = push->iconSize();
        const QRect contents =
            push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
        const qreal icon = push->icon().isNull() ? 0 : push->iconSize().width() + 4;
        QString text = push->text();
        text.remove(QLatin1Char('&'));
        return {metrics.horizontalAdvance(text) + icon, contents.width()};
    }
    if (auto* radio = qobject_cast<QRadioButton*>(&widget))
        return {qreal(radio->sizeHint().width()), radio->width()};
    if (auto* group = qobject_cast<QGroupBox*>(&widget))
        return {metrics.horizontalAdvance(group->title()) + 16, group->width()};
    return {};
}

/// "the caption of NAME needs N pixels and has M" for each visible control of @p form whose
/// caption is cut.
inline QStringList cutCaptions(QWidget& form)
{
    QStringList faults;
    for (QWidget* widget : form.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&form))
            continue;
        const Room room = captionRoom(*widget);
        if (room.needed > room.available + 0.01)
            faults << QStringLiteral("the caption of %1 needs %2 pixels and has %3")
                          .arg(widget->objectName())
                          .arg(room.needed)
                          .arg(room.available);
    }
    return faults;
}
