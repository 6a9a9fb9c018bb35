// Long random runs of clicks and effect ticks on the window over the recording port, checking
// the rules every action keeps. The seed is printed; TST_INVARIANTS_SEED repeats a run.

#include "FormFixture.h"
#include "ProgrammerStandIn.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTest>

#include <set>

using namespace ParallelPort;

namespace {

// Used when the environment gives no usable number, so that a plain run repeats the same actions
// each time.
constexpr quint32 DefaultSeed = 0x1378037a;
constexpr int Rounds = 5;
constexpr int StepsPerRound = 700;
constexpr int LaunchTimeoutMs = 20000;

const QStringList PinButtons{"BtnLED1", "BtnLED2", "BtnLED3", "BtnLED4",
                             "BtnLED5", "BtnLED6", "BtnLED7", "BtnLED8"};
const QStringList OtherButtons{"BtnStrobe", "BtnAutoF",  "BtnInit",  "BtnSLCT",
                               "BtnAllON",  "BtnAllOFF", "BtnReset", "spBtnEscrever",
                               "spBtnLEDs", "RGmodo_0",  "RGmodo_1"};
const QStringList TypedTexts{"$0", "255", "$1FF", "-1", "0x5a", "X80", "abc", "", "12 "};

// The words the control register may receive: the six control codes, doubled.
const std::set<quint16> ControlWords{0x0b0b, 0x0404, 0x0a0a, 0x0909, 0x0f0f, 0x0303};

quint32 seed()
{
    bool ok = false;
    // Base 0 accepts decimal as well as the 0x form in which the seed is printed, so the printed
    // value can be pasted back. An unset or malformed variable leaves ok false.
    const quint32 fromEnvironment = qEnvironmentVariable("TST_INVARIANTS_SEED").toUInt(&ok, 0);
    return ok ? fromEnvironment : DefaultSeed;
}

} // namespace

class TestInvariants : public QObject {
    Q_OBJECT

private slots:
    void testRandomActionsKeepPortRules();
};

void TestInvariants::testRandomActionsKeepPortRules()
{
    const quint32 runSeed = seed();
    qInfo("seed 0x%08x (TST_INVARIANTS_SEED repeats it)", runSeed);
    QRandomGenerator random(runSeed);
    // Lives across all rounds, as launches does, because the two totals are compared only after
    // the last round.
    ProgrammerStandIn standIn;
    int launches = 0;

    for (int round = 0; round < Rounds; ++round) {
        FormFixture f;
        // The observer below judges each operation as it happens, so the port need not keep a list
        // of them.
        f.port.setRecording(false);

        // Every port operation is checked as it happens.
        QStringList violations;
        // Follows the data register from the writes seen, because the pause step can only be
        // recognised against the byte latched before it.
        quint8 data = f.port.dataRegister();
        f.port.addObserver([&](const PortOperation& op) {
            const quint8 low = quint8(op.word);
            const quint8 high = quint8(op.word >> 8);
            if (op.kind == PortOperation::In) {
                if (op.address != DataPort)
                    violations << formatOperation(op) + QLatin1String(": read of another register");
            } else if (op.address == ControlPort) {
                if (!ControlWords.count(op.word))
                    violations << formatOperation(op) + QLatin1String(": not a control code");
            } else if (op.address == DataPort) {
                // The pause step leaves the low byte as it was and sends one more in the high
                // byte, wrapping at 8 bits: with 0xFF latched the word is 0x00ff, with 0x3C it is
                // 0x3d3c.
                const bool pause = low == data && high == quint8(low + 1);
                if (low != high && !pause)
                    violations << formatOperation(op) +
                                      QLatin1String(": neither a doubled byte nor "
                                                    "the pause step");
                // Updated after the check, and even after a violation, so that the next write is
                // judged against the byte now latched.
                data = low;
            } else {
                violations << formatOperation(op) + QLatin1String(": write to another register");
            }
        });

        // Port access is refused from a random point on, in most rounds.
        const int refuseAt =
            int(random.bounded(StepsPerRound / 4, StepsPerRound + StepsPerRound / 4));
        QStringList history;
        // A failing QVERIFY, QCOMPARE or QFAIL returns from the function at once, and this guard
        // then prints what is needed to find the step again. It is dismissed at the end of a round
        // that passed. With fewer than 12 actions so far, mid() returns them all.
        auto where = qScopeGuard([&] {
            qInfo("seed 0x%08x, round %d, refused from step %d; last actions: %s", runSeed, round,
                  refuseAt, qPrintable(history.mid(history.size() - 12).join(QLatin1String(", "))));
        });

        for (int step = 0; step < StepsPerRound; ++step) {
            // refuseAt lies between 175 and 874. From 700 up it is past the last step, so on
            // average one round in four is never refused. Once refused, the port stays so until
            // the round ends.
            const bool refused = step >= refuseAt;
            f.port.setRefused(refused);

            QString action;
            // Out of 200 picks, 70 are ticks, 50 pin buttons, 79 other buttons and one the
            // programmer launch. Over 3500 steps that makes about 17 launches, few enough to wait
            // for at the end.
            const quint32 pick = random.bounded(200u);
            if (pick < 70)
                action = QStringLiteral("tick");
            else if (pick < 120)
                action = PinButtons.at(random.bounded(PinButtons.size()));
            else if (pick < 199)
                action = OtherButtons.at(random.bounded(OtherButtons.size()));
            else
                action = QStringLiteral("BtnATMEL");
            // The write button takes its value from the edit field, so a text is put there first:
            // half the time one from the list, otherwise a two-digit hex byte such as "$5a".
            if (action == QLatin1String("spBtnEscrever")) {
                const QString text =
                    random.bounded(2u)
                        ? TypedTexts.at(random.bounded(TypedTexts.size()))
                        : QStringLiteral("$%1").arg(random.bounded(256u), 2, 16, QLatin1Char('0'));
                f.setText("edCont", text);
                // The text is joined to the action for the history only; the name up to the first
                // space is what is performed.
                action += QLatin1Char(' ') + text;
            }
            history << QString::number(step) + QLatin1Char(' ') + action;

            // The fixture's reports pile up over the round, so the old count marks where this
            // step's own begin.
            const qsizetype reportsBefore = f.reports.size();
            // A handler must turn its errors into a report; an exception arriving here has got
            // past it.
            try {
                f.perform({action.section(QLatin1Char(' '), 0, 0)});
            } catch (const std::exception& e) {
                QFAIL(qPrintable(QStringLiteral("%1 escaped the handler").arg(e.what())));
            } catch (...) {
                QFAIL("an exception escaped the handler");
            }
            const QStringList newReports = f.reports.mid(reportsBefore);

            QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
            QVERIFY2(newReports.size() <= 1, qPrintable(newReports.join(QLatin1Char('\n'))));
            QVERIFY(f.form.DataValue() >= 0 && f.form.DataValue() <= 255);

            const bool completed = newReports.isEmpty();
            if (!refused) {
                // Only a text that is not a number may fail while the port is there.
                if (!completed)
                    QVERIFY2(newReports.constFirst().endsWith(
                                 QLatin1String("is not a valid integer value")),
                             qPrintable(newReports.constFirst()));
                // Whatever the action did with the control register, the address has to be back on
                // the data port afterwards, even when a bad text was reported.
                QCOMPARE(f.form.IOport()->PortAddress(), DataPort);
                QCOMPARE(f.controlPins(), f.controlLeds());
                // The data register, the LEDs and the form's value are compared only after a pin
                // button; the other actions are not held to this.
                if (PinButtons.contains(action)) {
                    QCOMPARE(f.port.dataRegister(), quint8(f.dataLeds()));
                    QCOMPARE(f.form.DataValue(), f.dataLeds());
                }
                // Counted only while the port is available, since a refused launch must not run
                // the programmer.
                if (action == QLatin1String("BtnATMEL"))
                    ++launches;
            } else if (completed) {
                // Only the mode buttons may finish without a report on a refused port. Ticks and
                // every other button have to report the refusal.
                QVERIFY2(
                    action.startsWith(QLatin1String("RGmodo")),
                    qPrintable(action + QLatin1String(" reached the refused port unreported")));
            } else {
                // A text that is not a number can still be reported as such, although the port is
                // refused as well.
                const QString& report = newReports.constFirst();
                QVERIFY2(report == QLatin1String("Privileged instruction") ||
                             report.endsWith(QLatin1String("is not a valid integer value")),
                         qPrintable(report));
            }
        }
        where.dismiss();
    }

    // Every permitted launch ran the programmer once.
    QTRY_COMPARE_WITH_TIMEOUT(standIn.runs().size(), launches, LaunchTimeoutMs);
}

QTEST_MAIN(TestInvariants)
#include "tst_invariants.moc"
