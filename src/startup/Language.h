#pragma once

#include <QLocale>
#include <QString>

/**
 * The language the programs speak outside the form's captions: Brazilian Portuguese under a
 * Portuguese locale, English (the source texts) otherwise. The form keeps its Portuguese
 * captions in every locale.
 *
 * The programs' translations are built into the executables (":/i18n/"); Qt's own come from
 * Qt's translations folder, so that Qt's texts (the context menus) follow the same language.
 */
namespace Language {

/**
 * Chooses the language for @p locale (the user's by default: LANGUAGE, LC_ALL, LC_MESSAGES,
 * LANG) and loads its translations. Called first in main, before the command line is read:
 * translate() uses them before the application exists, and install() hands them to it. Called
 * again once the application exists, the new choice takes effect at once.
 */
void choose(const QLocale& locale = QLocale::system());

/// Whether the language chosen is Portuguese.
bool portuguese();

/// Installs the translations chosen into the application, which must exist.
void install();

/**
 * The translation of @p source in @p context, as QCoreApplication::translate gives it, also
 * before the application exists (the command line, --help, what is said before the window).
 */
QString translate(const char* context, const char* source);

} // namespace Language
