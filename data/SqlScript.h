#pragma once
// The statements of a build-time script: each ends with ";" (outside quoted texts); lines starting with "--"
// are comments. Shared by the tools that make the support files from the scripts kept here.

#include <QString>
#include <QStringList>

inline QStringList SplitStatements(const QString& script) {
    QStringList statements;
    QString current;
    bool inQuote = false;
    for (const QString& line : script.split(QLatin1Char('\n'))) {
        if (!inQuote && line.trimmed().startsWith(QLatin1String("--"))) continue;
        for (const QChar ch : line) {
            if (ch == QLatin1Char('\'')) inQuote = !inQuote;
            if (ch == QLatin1Char(';') && !inQuote) {
                if (!current.trimmed().isEmpty()) statements << current.trimmed();
                current.clear();
            } else {
                current += ch;
            }
        }
        current += QLatin1Char('\n');
    }
    if (!current.trimmed().isEmpty()) statements << current.trimmed();
    return statements;
}
