/*
 * Checks how an error's title and text are derived, and what the modal box really puts on screen.
 * The title and full-stop tests are plain table lookups, while the others open a real box. Opening
 * it holds control until it closes, so each of those tests first queues a zero-delay timer. Its
 * callback runs in the box's own event loop, copies out what is needed and clicks OK. The
 * comparisons follow once the blocked call has returned.
 */
#include "startup/ErrorReport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

class TestErrorReport : public QObject {
    Q_OBJECT

private slots:
    void testTitle_data();
    void testTitle();
    void testFullStop_data();
    void testFullStop();
    void testShowsOneModalBoxAtATime();
    void testReasonBelowTheMessage_data();
    void testReasonBelowTheMessage();
    void testTextShownAsGiven_data();
    void testTextShownAsGiven();
    void testCommandsKeptWhole_data();
    void testCommandsKeptWhole();
};

namespace {

// What a label shows: its text as written when it is plain text, its markup's rendering when
// Qt takes it for rich text.
bool showsAsWritten(const QLabel* label)
{
    // AutoText, a label's default, lets Qt decide for each text: "<b>1</b>" would be rendered and
    // gives false here, while "a/" gives true. A label set to rich text gives false whatever it
    // holds.
    return label->textFormat() == Qt::PlainText ||
           (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text()));
}

// A copy of what the labels held while the box was open, so the checks need no widget afterwards.
// The defaults describe a box that never appeared: an empty message, and texts not shown as
// written.
struct ShownBox {
    QString message;
    bool messageAsWritten = false;
    QString reason;
    bool reasonAsWritten = false;
    QStringList reasonLines;
    int reasonWidth = 0;
    int widestLine = 0;
    bool qtReasonVisible = false;
};

// Reads the labels inside the box instead of its properties, because only a label tells its text
// format, its visibility and the width it really got.
ShownBox showAndRead(const QString& message, const QString& reason)
{
    ShownBox shown;
    // The timer has to be queued before the call that opens the box, since nothing after that call
    // runs until the box is closed.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // With no box open, the result keeps its defaults, and the callers' comparisons with a
        // non-empty text then fail.
        if (!box)
            return;
        // This is the object name Qt gives the label holding a QMessageBox's main text.
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            shown.message = label->text();
            shown.messageAsWritten = showsAsWritten(label);
        }
        // Qt's own label for the informative text may not exist at all, which counts as not
        // visible.
        if (auto* qt = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            shown.qtReasonVisible = qt->isVisible();
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("ErrorReportReason"))) {
            // Line breaks in the label's text are the layout under test. Joining the lines with
            // spaces gives back one run to compare: "a b\nc" becomes the lines "a b" and "c", and
            // the reason "a b c".
            shown.reasonLines = label->text().split(QLatin1Char('\n'));
            shown.reason = shown.reasonLines.join(QLatin1Char(' '));
            // A label with the right text but hidden does not count as shown.
            shown.reasonAsWritten = showsAsWritten(label) && label->isVisible();
            // The room inside the label's frame and margins, in pixels. The lines are measured
            // below with the label's own font, so the two widths can be compared.
            shown.reasonWidth = label->contentsRect().width();
            for (const QString& line : shown.reasonLines)
                shown.widestLine =
                    std::max(shown.widestLine, label->fontMetrics().horizontalAdvance(line));
        }
        // Ends the box's event loop; without the click the call that opened it would not return
        // and the test would hang.
        box->button(QMessageBox::Ok)->click();
    });
    ErrorReport::showWithReason(message, reason);
    return shown;
}

} // namespace

void TestErrorReport::testTitle_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");

    QTest::newRow("plain") << "/usr/bin/tester-paralela"
                           << "tester-paralela";
    QTest::newRow("first character kept, rest lowered") << "/opt/Tester-Paralela-SIM"
                                                        << "Tester-paralela-sim";
    // The directory goes first, then the extension, then the case is lowered after the first
    // character: "PortaLPT.EXE" becomes "PortaLPT" and then "Portalpt".
    QTest::newRow("extension dropped") << "C:/Progs/PortaLPT.EXE"
                                       << "Portalpt";
    QTest::newRow("only the last extension") << "/x/a.b.c"
                                             << "a.b";
}

void TestErrorReport::testTitle()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(ErrorReport::title(path), title);
}

void TestErrorReport::testFullStop_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    // The rows fix one rule: a stop is added when the last character's code is above that of '.',
    // 0x2E. So 'n', '/' (0x2F) and '7' (0x37) get one, while the quote (0x27), '!' (0x21) and the
    // stop itself do not.
    QTest::newRow("letter") << "Privileged instruction"
                            << "Privileged instruction.";
    QTest::newRow("conversion error") << "'abc' is not a valid integer value"
                                      << "'abc' is not a valid integer value.";
    QTest::newRow("full stop already") << "Done."
                                       << "Done.";
    QTest::newRow("quote sorts before the stop") << "'x'"
                                                 << "'x'";
    QTest::newRow("bang sorts before the stop") << "Oops!"
                                                << "Oops!";
    QTest::newRow("slash sorts after the stop") << "a/"
                                                << "a/.";
    QTest::newRow("digit sorts after the stop") << "code 7"
                                                << "code 7.";
    QTest::newRow("accented letter")
        << QString::fromUtf8("não é possível") << QString::fromUtf8("não é possível.");
    // There is no last character to compare, and the text stays empty rather than becoming a lone
    // stop.
    QTest::newRow("empty") << ""
                           << "";
}

void TestErrorReport::testFullStop()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorReport::text(message), shown);
}

void TestErrorReport::testShowsOneModalBoxAtATime()
{
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int boxesWhileOpen = 0;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        QVERIFY(ErrorReport::isOpen());
        // A second error while the first is open is not shown again and does not block.
        ErrorReport::show(QStringLiteral("second"));
        // The list of top-level widgets also holds hidden ones, so only visible message boxes are
        // counted. A second box opened by the nested call would make this 2.
        const auto topLevels = QApplication::topLevelWidgets();
        boxesWhileOpen = int(std::count_if(topLevels.begin(), topLevels.end(), [](QWidget* w) {
            return qobject_cast<QMessageBox*>(w) && w->isVisible();
        }));
        box->button(QMessageBox::Ok)->click();
    });
    ErrorReport::show(QStringLiteral("Privileged instruction"));

    QCOMPARE(title, ErrorReport::title(QCoreApplication::applicationFilePath()));
    // Ties the title to the test program's own file name, so renaming the executable breaks this
    // line.
    QCOMPARE(title, QStringLiteral("tst_errorreport"));
    QCOMPARE(text, QStringLiteral("Privileged instruction."));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(boxesWhileOpen, 1);
    // The open state has to be cleared on closing, or later errors would be taken for second ones
    // and dropped.
    QVERIFY(!ErrorReport::isOpen());
}

void TestErrorReport::testReasonBelowTheMessage_data()
{
    QTest::addColumn<QString>("informative");
    QTest::newRow("with a reason") << QStringLiteral("A porta /dev/parport0 está ocupada.");
    QTest::newRow("without") << QString();
}

// Reads the informativeText() property, not a label. With testTextShownAsGiven this means the
// property carries the reason while Qt's own label for it stays hidden.
void TestErrorReport::testReasonBelowTheMessage()
{
    QFETCH(QString, informative);
    QString text, shown;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        text = box->text();
        shown = box->informativeText();
        box->button(QMessageBox::Ok)->click();
    });
    ErrorReport::showWithReason(QStringLiteral("Privileged instruction"), informative);
    // The message itself stays as it was; the reason is added below it.
    QCOMPARE(text, QStringLiteral("Privileged instruction."));
    // A null and an empty QString compare equal, so the row without a reason passes with either.
    QCOMPARE(shown, informative);
}

void TestErrorReport::testTextShownAsGiven_data()
{
    QTest::addColumn<QString>("typed");

    QTest::newRow("bold markup") << QStringLiteral("<b>1</b>");
    QTest::newRow("a link") << QStringLiteral("<a href=\"https://example.org/\">x</a>");
    QTest::newRow("a bare address") << QStringLiteral("https://example.org/");
    QTest::newRow("an ampersand") << QStringLiteral("A & B &amp; C");
    QTest::newRow("an entity") << QStringLiteral("&lt;b&gt;");
    QTest::newRow("a line break tag") << QStringLiteral("1<br>2");
    QTest::newRow("an html document") << QStringLiteral("<html><body>x</body></html>");
    QTest::newRow("a mnemonic") << QStringLiteral("&Sair");
}

// The byte box's error quotes what was typed: the box shows it as typed, in the message and in
// the reason, never as markup or a link.
void TestErrorReport::testTextShownAsGiven()
{
    QFETCH(QString, typed);
    const QString message = QStringLiteral("'%1' is not a valid integer value").arg(typed);
    const ShownBox shown = showAndRead(message, typed);

    // The message ends in a letter and so gains a full stop. The reason is compared with the typed
    // text itself, because nothing may be added to it.
    QCOMPARE(shown.message, ErrorReport::text(message));
    QVERIFY2(shown.messageAsWritten, "the message is shown as rich text");
    QCOMPARE(shown.reason, typed);
    QVERIFY2(shown.reasonAsWritten, "the reason is not shown as plain text");
    QVERIFY2(!shown.qtReasonVisible, "the box's own rich-text reason label is shown");
}

void TestErrorReport::testCommandsKeptWhole_data()
{
    QTest::addColumn<QString>("reason");

    QTest::newRow("no port") << QStringLiteral(
        "Nenhuma porta paralela foi encontrada: o kernel não lista nenhuma em "
        "/proc/sys/dev/parport. Instale uma porta paralela (na placa-mãe ou "
        "numa placa PCIe) ou use o simulador, tester-paralela-sim.");
    QTest::newRow("several ports")
        << QStringLiteral("Há várias portas paralelas (/dev/parport0, /dev/parport1) e nenhuma "
                          "em 0x378. Escolha uma com --port, por exemplo: tester-paralela --port "
                          "/dev/parport0 (tester-paralela --list-ports mostra todas).");
    QTest::newRow("no capability")
        << QStringLiteral("O acesso direto à porta (--direct) foi recusado: o programa não tem a "
                          "capacidade CAP_SYS_RAWIO. Inicie o programa sem --direct para usar a "
                          "porta pelo ppdev. Para permitir --direct aos membros do grupo lp: "
                          "sudo tester-paralela-habilitar-porta");
    // The path has no space to break at, so it must stand on one line and the label has to be wide
    // enough for it.
    QTest::newRow("a run longer than a line")
        << QStringLiteral("Veja /sys/devices/pnp0/00:05/parport/parport0/"
                          "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa "
                          "e tester-paralela-sim.");
    QTest::newRow("two paragraphs") << QStringLiteral("tester-paralela --list-ports\n"
                                                      "tester-paralela-sim --pins");
}

// Commands in the reason are typed as they are read: lines break at spaces only, never inside a
// word or at a hyphen, and every line fits the box.
void TestErrorReport::testCommandsKeptWhole()
{
    QFETCH(QString, reason);
    const ShownBox shown = showAndRead(QStringLiteral("Privileged instruction"), reason);

    QString expected = reason;
    // Breaks given in the reason come back from showAndRead as spaces too, so the expected text
    // gets the same change.
    expected.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // A break inside a word or after a hyphen shows up here: "tester-" and "paralela" on two lines
    // would join as "tester- paralela".
    QCOMPARE(shown.reason, expected);
    // The breaks must be in the text itself; wrapping done by the label while painting would leave
    // a single line.
    QVERIFY2(shown.reasonLines.size() > 1, "the reason was not set out in lines");
    for (const QString& line : shown.reasonLines)
        QVERIFY2(!line.startsWith(QLatin1Char(' ')) && !line.endsWith(QLatin1Char(' ')),
                 qPrintable(QStringLiteral("a line broken beside a space: '%1'").arg(line)));
    // A line wider than the label would be cut off or wrapped again at a place the earlier checks
    // cannot see.
    QVERIFY2(shown.widestLine <= shown.reasonWidth,
             qPrintable(QStringLiteral("a line of %1 px in a label of %2 px")
                            .arg(shown.widestLine)
                            .arg(shown.reasonWidth)));
}

QTEST_MAIN(TestErrorReport)
#include "tst_errorreport.moc"
