// The older shared databases: what the reader sees in them.

#include "CommandHelpers.h"
#include "DvTool.h"
#include "DvToolSupport.h"
#include "OlderDbFixture.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "import/OlderBillConversion.h"
#include "import/OlderDatabase.h"
#include "import/OlderLibraryConversion.h"
#include "import/OlderTemplateConversion.h"
#include "platform/mdb/Mdb.h"

#include <QMap>

#include <QDateTime>
#include <cmath>

namespace {

using cmdhelp::Option;

// FILE through libmdb, or an SQLite test fixture through its backing.
std::unique_ptr<mdb::Database> OpenOlder(const QString& path, QTextStream& err) {
    // Has to come before mdb::Open, which could not open a fixture without it.
    testsupport::InstallOlderDbOpener();
    QString why;
    std::unique_ptr<mdb::Database> db = mdb::Open(path, &why);
    // The reason is written here, so a caller that gets null has only to return 1.
    if (!db) err << why << "\n";
    return db;
}

// Inner quotes are doubled, as CSV needs: the text 6" pipe becomes "6"" pipe". The replacement
// works on a copy, since replace changes the string it is called on.
QString Quoted(const QString& text) {
    return '"' + QString(text).replace('"', QStringLiteral("\"\"")) + '"';
}

// Two upper-case digits per byte, in quotes: the bytes 10 and 255 give "0AFF".
QString Hex(const QByteArray& bytes) {
    return Quoted(QString::fromLatin1(bytes.toHex().toUpper()));
}

// The shortest text that reads back as the same number, without an exponent.
QString PlainNumber(double v) {
    QString s = QString::number(v, 'f', 15);
    // Tries ever more decimals until the text parses back to exactly v. For 2.25 the texts with 0
    // and 1 decimals differ from it and "2.25" is the first match. A number that needs more than
    // 15 decimals keeps the 15-decimal text set above.
    for (int digits = 0; digits <= 15; ++digits) {
        const QString t = QString::number(v, 'f', digits);
        if (t.toDouble() == v) {
            s = t;
            break;
        }
    }
    return s;
}

// A value as the older engine's export tool prints it in CSV with binary as hex.
QString ExportText(const mdb::Column& c, const QVariant& v) {
    // A null gives a bare empty cell, while an empty text gives a pair of quotes, so the two can
    // be told apart in the output.
    if (v.isNull()) return QString();
    switch (c.type) {
    case mdb::Type::Boolean:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case mdb::Type::Byte:
    case mdb::Type::Integer:
    case mdb::Type::LongInteger:
        return QString::number(v.toInt());
    case mdb::Type::Currency:
        // Always four decimals, so 12.5 prints as 12.5000.
        return QString::number(v.toDouble(), 'f', 4);
    case mdb::Type::Numeric:
        // The number of decimals comes from the column, not the value: 1.5 in a column of scale 3
        // prints as 1.500.
        return QString::number(v.toDouble(), 'f', c.scale);
    case mdb::Type::Single:
    case mdb::Type::Double:
        return PlainNumber(v.toDouble());
    case mdb::Type::DateTime:
        // A value that did not arrive as a QDateTime is printed as its own text instead of being
        // forced into the date pattern.
        return Quoted(v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString("yyyy-MM-dd HH:mm:ss")
                                                         : v.toString());
    case mdb::Type::Ole:
    case mdb::Type::Binary:
        return Hex(v.toByteArray());
    case mdb::Type::ReplicationId:
        // The hex is of the id's text in UTF-8, not of its raw bytes: a character A in it prints
        // as 41.
        return Hex(v.toString().toUtf8());
    default:
        return Quoted(v.toString());
    }
}

} // namespace

DV_COMMAND(v4_tables, "v4-tables FILE", "lists the user tables of an older database, one a line") {
    if (args.size() != 1) {
        err << "usage: dvtool v4-tables FILE\n";
        return 2;
    }
    std::unique_ptr<mdb::Database> db = OpenOlder(args[0], err);
    // OpenOlder has already written the reason to stderr.
    if (!db) return 1;
    for (const QString& t : db->Tables())
        out << t << "\n";
    return 0;
}

DV_COMMAND(v4_schema, "v4-schema FILE TABLE", "prints COLUMN<TAB>TYPE for each column of an older table") {
    if (args.size() != 2) {
        err << "usage: dvtool v4-schema FILE TABLE\n";
        return 2;
    }
    std::unique_ptr<mdb::Database> db = OpenOlder(args[0], err);
    if (!db) return 1;
    QVector<mdb::Column> columns;
    QString why;
    if (!db->Columns(args[1], &columns, &why)) {
        err << why << "\n";
        return 1;
    }
    for (const mdb::Column& c : columns)
        out << c.name << "\t" << c.typeName << "\n";
    return 0;
}

DV_COMMAND(v4_export, "v4-export FILE TABLE",
           "prints an older table as CSV: a header line, then each row (texts quoted, binary as hex)") {
    if (args.size() != 2) {
        err << "usage: dvtool v4-export FILE TABLE\n";
        return 2;
    }
    std::unique_ptr<mdb::Database> db = OpenOlder(args[0], err);
    if (!db) return 1;
    mdb::Table t;
    QString why;
    // The whole table is read before the header is printed, so a failed read leaves standard
    // output empty.
    if (!db->ReadTable(args[1], &t, &why)) {
        err << why << "\n";
        return 1;
    }
    QStringList names;
    for (const mdb::Column& c : t.columns)
        names << c.name;
    out << names.join(',') << "\n";
    for (const mdb::Row& row : t.rows) {
        QStringList cells;
        for (int i = 0; i < t.columns.size(); ++i)
            cells << ExportText(t.columns[i], row.value(i));
        out << cells.join(',') << "\n";
    }
    return 0;
}

DV_COMMAND(v4_list, "v4-list FILE projects|libraries|templates",
           "prints the names an import window lists for an older database, one a line (a failure's report "
           "on stderr)") {
    // Serves twice: its keys are the words accepted as second argument, and its values are the
    // name prefixes passed to the listing.
    static const QMap<QString, QString> kPrefixes{
        {"projects", "data-"}, {"libraries", "slib-"}, {"templates", ""}};
    // The key must be checked here, as looking up an absent one below would quietly give a default
    // prefix.
    if (args.size() != 2 || !kPrefixes.contains(args[1])) {
        err << "usage: dvtool v4-list FILE projects|libraries|templates\n";
        return 2;
    }
    // ListOlderDatabase takes a path and not an open database, so OpenOlder is not used and the
    // opener is installed directly.
    testsupport::InstallOlderDbOpener();
    QStringList names;
    older::ListingFailure failure;
    older::ListOlderDatabase(args[0], kPrefixes[args[1]], &names, &failure);
    // Names gathered before a failure are still printed; the failure is looked at afterwards and
    // decides the exit code.
    for (const QString& n : names)
        out << n << "\n";
    // An empty description is the sign that the listing succeeded.
    if (failure.description.isEmpty()) return 0;
    err << "Error number " << failure.number << " in procedure ListProjects at line " << failure.step << ": "
        << failure.description << "\n";
    return 1;
}

DV_COMMAND(v4_bill, "v4-bill FILE NAME OUT.dvp [config=CONFIG]",
           "converts project NAME of an older database into OUT.dvp; prints warning<TAB>TEXT lines, then "
           "Finished! and the rates read only in part, if any") {
    if (args.size() < 3) {
        err << "usage: dvtool v4-bill FILE NAME OUT.dvp [config=CONFIG]\n";
        return 2;
    }
    std::unique_ptr<mdb::Database> db = OpenOlder(args[0], err);
    if (!db) return 1;
    older::ProjectItems items;
    QString why;
    // The items are read before the configuration is opened and the conversion started, so a
    // project that cannot be read ends the command before ConvertBill is given OUT.dvp.
    if (!older::ReadProjectItems(*db, args[1], &items, &why)) {
        err << "Error in getting the data: " << why << "\n";
        return 1;
    }
    // Index 3 is the first argument after OUT.dvp, where the options begin.
    if (!dvtool::OpenConfig(Option(args, 3, "config"), err)) return 1;
    // UnitsRecordset is a global filled over ConfigConnection, so this has to follow OpenConfig.
    // It is opened before the conversion, which is not handed the units as an argument.
    OpenRecordset(UnitsRecordset, ConfigConnection, QStringLiteral("SELECT * from tblUnits"), true);
    dvtool::EchoPrompter prompter(err);
    older::BillConversionHooks hooks;
    // Warnings are printed as the conversion raises them, so they stand before the closing lines,
    // and they remain in the output if it then fails.
    hooks.warning = [&](const QString& line) { out << "warning\t" << line << "\n"; };
    const older::Outcome o = older::ConvertBill(*db, args[1], items, args[2], hooks);
    if (!o.ok) {
        err << o.description << "\n";
        return 1;
    }
    out << "Finished!\n";
    if (!o.note.isEmpty()) out << o.note << "\n";
    return 0;
}

DV_COMMAND(v4_template, "v4-template FILE NAME OUT.dvt [inches]",
           "converts printer template NAME of an older database into OUT.dvt (positions x 2.54 with inches; "
           "the overwrite question answered Yes); prints its general rows as NAME<TAB>VALUE") {
    // A fourth argument other than the exact word inches is refused here, which is why the count
    // alone can switch the inches on in the call to ConvertTemplate.
    if (args.size() < 3 || args.size() > 4 || (args.size() == 4 && args[3] != "inches")) {
        err << "usage: dvtool v4-template FILE NAME OUT.dvt [inches]\n";
        return 2;
    }
    std::unique_ptr<mdb::Database> db = OpenOlder(args[0], err);
    if (!db) return 1;
    // The second argument makes it answer Yes. It must be installed before the overwrite question
    // on the next line is asked.
    dvtool::AnsweringPrompter prompter(err, true);
    older::MayReplaceTemplate(args[2]);
    older::GeneralRows general;
    // Fills general as it converts; the rows are printed only when the outcome is ok.
    const older::Outcome o = older::ConvertTemplate(*db, args[1], args.size() == 4, args[2], &general);
    if (!o.ok) {
        err << o.description << "\n";
        return 1;
    }
    for (const auto& [name, value] : general)
        out << name << "\t" << value << "\n";
    return 0;
}

DV_COMMAND(v4_library, "v4-library FILE NAME OUT.dvl",
           "converts description library NAME of an older database into OUT.dvl; prints each row written as "
           "CODE<TAB>LEVEL<TAB>USE<TAB>RATE<TAB>UNITS, then Finished!") {
    if (args.size() != 3) {
        err << "usage: dvtool v4-library FILE NAME OUT.dvl\n";
        return 2;
    }
    std::unique_ptr<mdb::Database> db = OpenOlder(args[0], err);
    if (!db) return 1;
    mdb::Table rows;
    QString why;
    if (!older::ReadLibraryRows(*db, args[1], &rows, &why)) {
        err << "Error in getting the data: " << why << "\n";
        return 1;
    }
    QStringList lines;
    older::LibraryConversionHooks hooks;
    // Called for each row written. The lines are collected rather than printed, so a conversion
    // that fails part way puts no rows on standard output, just its description on stderr.
    hooks.written = [&](const older::LibraryRow& r) {
        lines << QStringList{older::TextOf(r.code), older::TextOf(r.level), older::TextOf(r.use),
                             older::TextOf(r.rate), older::TextOf(r.units)}
                     .join('\t');
    };
    const older::Outcome o = older::ConvertLibrary(rows, args[2], hooks);
    if (!o.ok) {
        err << o.description << "\n";
        return 1;
    }
    for (const QString& line : lines)
        out << line << "\n";
    out << "Finished!\n";
    return 0;
}
