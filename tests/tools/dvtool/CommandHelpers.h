#pragma once
// Small helpers several commands share: numbers and values as printed, name=VALUE options, and the usage
// line.

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QVariant>

namespace cmdhelp {

// A number in its shortest form, up to 15 significant digits.
inline QString Number(double value) {
    return QString::number(value, 'g', 15);
}

// A value's text; empty for null.
inline QString Text(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// name=VALUE options after the fixed arguments.
inline QString Option(const QStringList& args, int from, const QString& name) {
    for (int i = from; i < args.size(); ++i)
        if (args[i].startsWith(name + "=")) return args[i].mid(name.size() + 1);
    return {};
}

// Prints the command's usage line; returns 2, the exit code of a bad call.
inline int Usage(QTextStream& err, const char* usage) {
    err << "usage: dvtool " << usage << "\n";
    return 2;
}

} // namespace cmdhelp
