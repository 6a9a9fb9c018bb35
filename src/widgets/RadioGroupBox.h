#pragma once

#include <QGroupBox>

class QRadioButton;

/**
 * A group box drawn as a radio group: a thin grey frame with rounded corners whose top edge
 * runs through the middle of the caption, left open behind it. The caption is in the box's
 * own font, near the left; whatever lies beneath the box shows through. The form places the
 * radio buttons inside.
 *
 * The keyboard treats the group as one control: it is a single tab stop, entered at the
 * selected item (at the first when none is selected), and the four arrow keys select the
 * previous (Up, Left) or next (Down, Right) item, wrapping around at either end.
 */
class RadioGroupBox : public QGroupBox {
    Q_OBJECT

public:
    using QGroupBox::QGroupBox;

    /// The area of the caption, the frame's gap included.
    QRect captionRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QRadioButton*> items() const;
    void updateTabStop();
};
