#pragma once

#include "pins/PinHistory.h"
#include "selftest/SelfTest.h"

#include <QWidget>

#include <functional>

class ConnectorWidget;
class PinSource;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
struct PinLevels;
class TimelineWidget;

/**
 * The window "Conector DB-25": the connector's pins as the port has them, a line that says
 * which outputs do not follow their register, the data and status registers as numbers, a
 * note on the outputs that the port cannot read back (shown as written), and below it the
 * outputs' timeline over the last ten seconds.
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

    /// Shows the tester window @p window, active, and the view beside it where the screen has
    /// room for it without covering @p window (ScreenFit::placeBeside); gives @p window the key
    /// ShowAgainKey, which shows the view again after it was closed, or where there was no
    /// room for it at start.
    void showBeside(QWidget& window);
    /// Shows the view again where it was, in front.
    void showAgain();

    /// The level pin @p pin (1-25) shows: an output's or an input's; false for ground.
    bool shownLevel(int pin) const;
    /// The explanation shown under the connector; empty when every output follows.
    QString explanation() const;
    /// The data and status registers as read, one line each.
    QString registersText() const;
    /// The note on the outputs shown as written; empty when the port reads every output back.
    QString readBackNote() const;

    /// Runs the self-test with a plug and says what came of it.
    using SelfTestRunner = std::function<SelfTest::Outcome(const LoopbackPlug& plug)>;
    /**
     * Gives the view its self-test: a box for the plug (norton, checkit, or typed pairs such as
     * 2-15,3-13), a button that runs @p runner, and a line with the verdict. The result is
     * drawn on the connector: each tested pin ringed green or red, its reason on hover and in
     * the accessible text. Without a runner the view has no self-test.
     */
    void setSelfTest(SelfTestRunner runner);
    /// Runs the self-test with the plug in the box, as its button does.
    void runSelfTest();
    /// The self-test's last line: its verdict, a refusal, or a bad plug; empty before any run.
    QString selfTestVerdict() const;
    /// Draws the fitted plug's wires on the connector (the simulator's --plug).
    void setPlugWires(const std::vector<LoopbackPlug::Wire>& wires);

    const PinHistory& history() const { return m_history; }
    ConnectorWidget* connector() const { return m_connector; }
    TimelineWidget* timeline() const { return m_timeline; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void display(const PinLevels& levels);
    /// The registers' line and the read-back note, under the explanation.
    void addReadBackLines(QVBoxLayout& layout, const PinLevels& levels);
    void showReadBack(const PinLevels& levels);
    void watch(bool shown);
    qint64 nowMs() const;
    void showSelfTest(const SelfTest::Outcome& outcome);

    PinSource& m_source;
    PinHistory m_history;
    ConnectorWidget* m_connector;
    QLabel* m_explanation;
    QLabel* m_dataRegister = nullptr;
    QLabel* m_statusRegister = nullptr;
    QLabel* m_readBackNote = nullptr;
    TimelineWidget* m_timeline;
    QAction* m_showAgain = nullptr;
    SelfTestRunner m_selfTestRunner;
    QLineEdit* m_plugBox = nullptr;
    QPushButton* m_runSelfTest = nullptr;
    QLabel* m_selfTestVerdict = nullptr;
};
