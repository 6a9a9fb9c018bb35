#pragma once

#include <QGroupBox>

/**
 * A group box drawn as a radio group: a thin grey frame with rounded corners whose top edge
 * runs through the middle of the caption, left open behind it. The caption is in the box's
 * own font, near the left; whatever lies beneath the box shows through. The form places the
 * radio buttons inside.
 */
class RadioGroupBox : public QGroupBox {
    Q_OBJECT

public:
    using QGroupBox::QGroupBox;

    /// The area of the caption, the frame's gap included.
    QRect captionRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
