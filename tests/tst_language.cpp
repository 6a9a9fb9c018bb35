// The programs' language follows the locale: Brazilian Portuguese under any Portuguese one,
// English under the others, and Qt's own texts (the byte box's context menu) with it.
#include "pins/PinLevels.h"
#include "startup/Language.h"

#include <QFile>
#include <QLibraryInfo>
#include <QTest>

class TestLanguage : public QObject {
    Q_OBJECT

private slots:
    void testLocaleChoosesTheLanguage_data();
    void testLocaleChoosesTheLanguage();
    void testQtsOwnTextsFollow();
    void testConnectorViewInPortuguese();
    void cleanup() { Language::choose(QLocale::c()); }
};

void TestLanguage::testLocaleChoosesTheLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("portuguese");

    QTest::newRow("pt_BR") << "pt_BR" << true;
    QTest::newRow("pt_PT") << "pt_PT" << true;
    QTest::newRow("pt") << "pt" << true;
    QTest::newRow("en_US") << "en_US" << false;
    QTest::newRow("C") << "C" << false;
    QTest::newRow("es_ES") << "es_ES" << false;
}

void TestLanguage::testLocaleChoosesTheLanguage()
{
    QFETCH(QString, locale);
    QFETCH(bool, portuguese);
    Language::choose(QLocale(locale));
    Language::install();
    QCOMPARE(Language::portuguese(), portuguese);
    // A text of the programs' own, from the translation built into the executable.
    QCOMPARE(Language::translate("Options", "show this help"),
             portuguese ? QStringLiteral("mostra esta ajuda") : QStringLiteral("show this help"));
}

void TestLanguage::testQtsOwnTextsFollow()
{
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                       QStringLiteral("/qtbase_pt_BR.qm")))
        QFAIL("qtbase_pt_BR.qm is missing: scripts/deps.sh installs qt6-translations-l10n");
    Language::choose(QLocale(QStringLiteral("pt_BR")));
    Language::install();
    QCOMPARE(QCoreApplication::translate("QLineEdit", "&Undo"), QStringLiteral("&Desfazer"));
    Language::choose(QLocale::c());
    QCOMPARE(QCoreApplication::translate("QLineEdit", "&Undo"), QStringLiteral("&Undo"));
}

// The connector view's texts that the README quotes, as a Brazilian user reads them.
void TestLanguage::testConnectorViewInPortuguese()
{
    Language::choose(QLocale(QStringLiteral("pt_BR")));
    Language::install();
    QCOMPARE(QCoreApplication::translate("PinView", "DB-25 connector"),
             QStringLiteral("Conector DB-25"));
    PinLevels levels;
    levels.everRead = false;
    QCOMPARE(levels.explanation(), QStringLiteral("Nada foi lido da porta ainda."));
    levels.everRead = true;
    levels.mismatched.fill(false);
    for (int i = 0; i < 8; ++i)
        levels.mismatched[std::size_t(i)] = true;
    QCOMPARE(levels.explanation(),
             QStringLiteral("D0–D7 não seguem o registrador: porta em modo de entrada?"));
    levels.mismatched.fill(false);
    levels.mismatched[3] = true;
    QCOMPARE(levels.explanation(),
             QStringLiteral("D3 não segue o registrador: porta em modo de entrada?"));
}

QTEST_GUILESS_MAIN(TestLanguage)
#include "tst_language.moc"
