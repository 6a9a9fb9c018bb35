#pragma once

#include "pins/PinHistory.h"

#include <QWidget>

class ConnectorWidget;
class PinSource;
class QAction;
class QLabel;
struct PinLevels;
class TimelineWidget;

/**
 * The window "Conector DB-25": the connector's pins as the port has them, a line that says
 * which outputs do not follow their register, and below it the outputs' timeline over the
 * last ten seconds.
 *
 * The levels come from a pin source alone (the port model, or a real port read back); the
 * tester window's indicators play no part, so where the two disagree (as during the
 * running-light effect) this window shows what the pins really do. While it is shown, the
 * source is told it is watched, so that a real port's inputs are polled; hidden or minimised,
 * nothing is polled. Where the source's inputs are switches, a click on an input pin flips it.
 */
class PinView : public QWidget {
    Q_OBJECT

public:
    /// Shows @p source, which must outlive it.
    explicit PinView(PinSource& source, QWidget* parent = nullptr);

    /// The key on the tester window that shows the view again after it was closed.
    static constexpr auto ShowAgainKey = Qt::Key_F2;

    /// Shows the view to the right of @p window where the screen has room for it, moved in
    /// where it has not, and gives @p window the key ShowAgainKey, which shows the view again
    /// after it was closed.
    void showBeside(QWidget& window);
    /// Shows the view again where it was, in front.
    void showAgain();

    /// The level pin @p pin (1-25) shows: an output's or an input's; false for ground.
    bool shownLevel(int pin) const;
    /// The explanation shown under the connector; empty when every output follows.
    QString explanation() const;

    const PinHistory& history() const { return m_history; }
    ConnectorWidget* connector() const { return m_connector; }
    TimelineWidget* timeline() const { return m_timeline; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void display(const PinLevels& levels);
    void watch(bool shown);
    qint64 nowMs() const;

    PinSource& m_source;
    PinHistory m_history;
    ConnectorWidget* m_connector;
    QLabel* m_explanation;
    TimelineWidget* m_timeline;
    QAction* m_showAgain = nullptr;
};
