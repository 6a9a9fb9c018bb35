#include "startup/ErrorReport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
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
};

void TestErrorReport::testTitle_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");

    QTest::newRow("plain") << "/usr/bin/tester-paralela"
                           << "tester-paralela";
    QTest::newRow("first character kept, rest lowered") << "/opt/Tester-Paralela-SIM"
                                                        << "Tester-paralela-sim";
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
        const auto topLevels = QApplication::topLevelWidgets();
        boxesWhileOpen = int(std::count_if(topLevels.begin(), topLevels.end(), [](QWidget* w) {
            return qobject_cast<QMessageBox*>(w) && w->isVisible();
        }));
        box->button(QMessageBox::Ok)->click();
    });
    ErrorReport::show(QStringLiteral("Privileged instruction"));

    QCOMPARE(title, ErrorReport::title(QCoreApplication::applicationFilePath()));
    QCOMPARE(title, QStringLiteral("tst_errorreport"));
    QCOMPARE(text, QStringLiteral("Privileged instruction."));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(boxesWhileOpen, 1);
    QVERIFY(!ErrorReport::isOpen());
}

void TestErrorReport::testReasonBelowTheMessage_data()
{
    QTest::addColumn<QString>("informative");
    QTest::newRow("with a reason") << QStringLiteral("A porta /dev/parport0 está ocupada.");
    QTest::newRow("without") << QString();
}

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
    QCOMPARE(shown, informative);
}

QTEST_MAIN(TestErrorReport)
#include "tst_errorreport.moc"
