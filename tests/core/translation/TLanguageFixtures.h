#pragma once

#include "core/translation/TStoredLanguages.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

// Language tables for the translation tests: rows of Id and text, saved in the binary
// dataset format as a stored language or a language file.
namespace LanguageFixtures {

using TRows = QList<std::pair<QString, QString>>;

// The language table with its single-byte columns; bWide gives UTF-16 columns instead, for
// texts Windows-1252 cannot hold.
QByteArray TableBytes(const TRows &aRows, bool bWide = false);
void WriteLanguageFile(const QString &aPath, const TRows &aRows, bool bWide = false);
TStoredLanguage Stored(const QString &aCode, const TRows &aRows, bool bWide = false);

} // namespace LanguageFixtures
