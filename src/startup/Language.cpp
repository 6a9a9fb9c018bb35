#include "startup/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {

struct Translations {
    std::unique_ptr<QTranslator> own; // the programs' texts
    std::unique_ptr<QTranslator> qt;  // Qt's own texts
    bool portuguese = false;
    bool installed = false;
};

Translations& current()
{
    static Translations translations;
    return translations;
}

// The first of the user's languages that the programs speak: English, the source language,
// stops the search as Portuguese does, so "LANGUAGE=en:pt" stays English.
bool prefersPortuguese(const QLocale& locale)
{
    for (const QString& name : locale.uiLanguages()) {
        if (name.startsWith(QLatin1String("pt")))
            return true;
        if (name.startsWith(QLatin1String("en")) || name == QLatin1String("C"))
            return false;
    }
    return false;
}

void uninstall(Translations& t)
{
    if (!t.installed || !QCoreApplication::instance())
        return;
    for (const auto& translator : {t.own.get(), t.qt.get()}) {
        if (translator)
            QCoreApplication::removeTranslator(translator);
    }
    t.installed = false;
}

} // namespace

namespace Language {

void choose(const QLocale& locale)
{
    Translations& t = current();
    const bool wasInstalled = t.installed;
    uninstall(t);
    t.own.reset();
    t.qt.reset();
    t.portuguese = prefersPortuguese(locale);
    if (t.portuguese) {
        t.own = std::make_unique<QTranslator>();
        if (!t.own->load(QStringLiteral(":/i18n/tester-paralela_pt_BR.qm")))
            t.own.reset();
        // Debian's qt6-translations-l10n; without it Qt's texts stay English.
        t.qt = std::make_unique<QTranslator>();
        if (!t.qt->load(QStringLiteral("qtbase_pt_BR"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            t.qt.reset();
    }
    if (wasInstalled)
        install();
}

bool portuguese()
{
    return current().portuguese;
}

void install()
{
    Translations& t = current();
    uninstall(t);
    for (const auto& translator : {t.own.get(), t.qt.get()}) {
        if (translator)
            QCoreApplication::installTranslator(translator);
    }
    t.installed = true;
}

QString translate(const char* context, const char* source)
{
    if (QCoreApplication::instance())
        return QCoreApplication::translate(context, source);
    const Translations& t = current();
    if (t.own) {
        QString text = t.own->translate(context, source);
        if (!text.isEmpty())
            return text;
    }
    return QString::fromUtf8(source);
}

} // namespace Language
