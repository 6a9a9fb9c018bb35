#pragma once

#include <QFrame>

/**
 * A QFrame that draws a plain box frame as four filled bands, the same pixels QFrame's style
 * strokes as one outline per line of its width, at a fraction of the cost: the panels of the
 * form lie under the indicators and the registers' fields, so every change of those repaints
 * part of a panel. Any other shape or shadow is drawn by QFrame itself.
 *
 * It adds nothing to QFrame's interface, and reports itself as a QFrame.
 */
class BoxFrame : public QFrame { // no Q_OBJECT: its meta-object is QFrame's
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent* event) override;
};
