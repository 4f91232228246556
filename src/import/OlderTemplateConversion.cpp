/*
 * Rewrites one printer template of the older database as a template file of its own.
 * ConvertTemplate has BuildDocument create the file, and Writer fills it table by table, taking
 * its rows from TemplateRows, which reads each older table on first use. Positions are scaled on
 * the way and rounded to two decimals. Problems met in reading or writing travel as a thrown
 * Failure up to ConvertTemplate, which turns them into an Outcome, so one bad value means no new
 * file.
 */
#include "import/OlderTemplateConversion.h"

#include "db/FileReplace.h"
#include "db/clsDBManagement.h"
#include "import/OlderConversion.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"

#include <QFileInfo>
#include <map>

namespace older {

namespace {

constexpr double kCentimetresPerInch = 2.54;

// The older detail tables, each read once; a template's rows are chosen in memory by its name, compared as
// the older engine compares texts (letter case ignored), so that no name enters a statement.
class TemplateRows {
public:
    TemplateRows(mdb::Database& db, const QString& name) : db_(db), name_(name) {}

    // The rows of `table` that belong to the template, in the table's order.
    QVector<const mdb::Row*> Of(const QString& table) {
        // The result points into the table kept in tables_, so the pointers hold for as long as
        // this object lives, even when further tables are read.
        const mdb::Table& t = Read(table);
        QVector<const mdb::Row*> rows;
        const int column = t.ColumnIndex(QStringLiteral("Template"));
        if (column < 0)
            throw Failure{jet::kErrUnspecified, "The table [" + table + "] has no column Template."};
        // A row without a template name belongs to none (Null equals nothing).
        for (const mdb::Row& row : t.rows)
            if (const QVariant v = row.value(column);
                !v.isNull() && TextOf(v).compare(name_, Qt::CaseInsensitive) == 0)
                rows << &row;
        return rows;
    }
    // The template's first row of `table`; a template without one fails.
    const mdb::Row& First(const QString& table) {
        const QVector<const mdb::Row*> rows = Of(table);
        if (rows.isEmpty())
            throw Failure{jet::kErrUnspecified, "The template " + name_ + " has no row in [" + table + "]."};
        // The vector is local, but the row it points to is in the cached table, so the reference
        // outlives this call.
        return *rows.first();
    }
    QVariant Value(const QString& table, const mdb::Row& row, const QString& column) {
        return Read(table).Value(row, column);
    }
    double Number(const QString& table, const mdb::Row& row, const QString& column) {
        return FiniteNumberOf(Read(table), row, column);
    }

private:
    // The older engine finds a table whatever the letter case of its name.
    QString ActualName(const QString& table) const {
        const QStringList tables = db_.Tables();
        if (tables.contains(table)) return table;
        for (const QString& t : tables)
            if (t.compare(table, Qt::CaseInsensitive) == 0) return t;
        return {};
    }
    // The cache is keyed by the name asked for, not by the name found, so callers should keep to
    // one spelling per table or it is read and held twice. A failed read throws and leaves nothing
    // in the cache.
    const mdb::Table& Read(const QString& table) {
        auto it = tables_.find(table);
        if (it != tables_.end()) return it->second;
        const QString actual = ActualName(table);
        mdb::Table t;
        // This reason stands only when no table was found; a failed read puts its own in its
        // place.
        QString why = "The table [" + table + "] does not exist.";
        if (actual.isEmpty() || !ReadTableToConvert(db_, actual, &t, &why))
            throw Failure{jet::kErrUnspecified, why};
        return tables_.emplace(table, std::move(t)).first->second;
    }

    mdb::Database& db_;
    QString name_;
    // A map, because its entries stay where they are when others are added; the row pointers given
    // out by Of depend on that.
    std::map<QString, mdb::Table> tables_;
};

// Writes the new template's rows in the order of the mapping, one older table after another.
class Writer {
public:
    Writer(const jet::ConnectionPtr& con, TemplateRows& rows, double f) : con_(con), rows_(rows), f_(f) {}

    // The first Failure thrown by a step ends the run, so general_ is returned only when all steps
    // have succeeded.
    GeneralRows Run() {
        CollectionLines();
        CollectionText();
        Columns();
        Levels();
        Lines();
        ProjectText();
        SectionText();
        FixedText();
        ColContents();
        Margins();
        Picture();
        Page();
        return general_;
    }

private:
    // A position × f as its "##0.##" text; a row without the value fails, as it did in the older engine.
    QString Pos(const mdb::Row& row, const QString& column) const {
        // Null is tested before the number is read, so that a missing position is reported by
        // table and column and is not taken for 0.
        const QVariant v = rows_.Value(table_, row, column);
        if (v.isNull())
            throw Failure{jet::kErrUnspecified, "A row of [" + table_ + "] has no " + column + "."};
        return PositionText(rows_.Number(table_, row, column) * f_);
    }
    // The same position as the number the numeric columns hold.
    QVariant PosNumber(const mdb::Row& row, const QString& column) const { return vb::Val(Pos(row, column)); }
    QVariant Field(const mdb::Row& row, const QString& column) const {
        return rows_.Value(table_, row, column);
    }
    QVariant Text(const mdb::Row& row, const QString& column) const { return TextOrNull(Field(row, column)); }
    // Sets table_, which Pos, PosNumber, Field and Text use to look up columns. Each step must
    // call this before touching a row, and must not use rows of an earlier table afterwards, or
    // columns would be looked up in the wrong table.
    QVector<const mdb::Row*> From(const QString& table) {
        table_ = table;
        return rows_.Of(table);
    }

    // A refused statement becomes a Failure with the connection's own number and description, so
    // callers need no check after each insert.
    void Run(const QString& sql, const QVariantList& params) {
        if (con_->Execute(sql, params) != 0)
            throw Failure{con_->LastError().number, con_->LastError().description};
    }

    // `ends` must hold exactly X1, Y1, X2, Y2 in that order, since the size is appended as the
    // fifth parameter.
    void Line(const QString& table, const QVariantList& ends, const QVariant& size) {
        Run("INSERT INTO " + table + " ([X1],[Y1],[X2],[Y2],[Size]) VALUES (?,?,?,?,?)",
            ends + QVariantList{size});
    }

    void CollectionLines() {
        for (const mdb::Row* r : From(QStringLiteral("Collection Lines"))) {
            const QVariant x1 = PosNumber(*r, "X1"), y1 = PosNumber(*r, "Y1"), x2 = PosNumber(*r, "X2"),
                           y2 = PosNumber(*r, "Y2");
            const QVariant size = Field(*r, "Size");
            // A rectangle is stored as two opposite corners and becomes four lines. Corners (1,2)
            // and (5,4) give (1,2)-(5,2), (5,2)-(5,4), (1,4)-(5,4) and (1,2)-(1,4), all of the
            // same size. The word must match in letter case; another type gives one line between
            // the two points.
            if (TextOf(Field(*r, "type")) == QLatin1String("Rect")) {
                Line("CollectionLines", {x1, y1, x2, y1}, size);
                Line("CollectionLines", {x2, y1, x2, y2}, size);
                Line("CollectionLines", {x1, y2, x2, y2}, size);
                Line("CollectionLines", {x1, y1, x1, y2}, size);
            } else {
                Line("CollectionLines", {x1, y1, x2, y2}, size);
            }
        }
    }

    void CollectionText() {
        for (const mdb::Row* r : From(QStringLiteral("Collection Text")))
            Run("INSERT INTO CollectionText "
                "([FontName],[FontSize],[X],[Y],[Bold],[Underline],[Italics],[Ycoord]) "
                "VALUES (?,?,?,?,?,?,?,?)",
                {Text(*r, "Font"), Field(*r, "Size"), PosNumber(*r, "X"), PosNumber(*r, "Y"),
                 Field(*r, "Bold"), Field(*r, "Underline"), Field(*r, "Italic"), Field(*r, "Y coord")});
    }

    void Columns() {
        for (const mdb::Row* r : From(QStringLiteral("Columns"))) {
            // Here a missing or blank position is allowed and written as "0", whereas Pos alone
            // would fail on Null. Value gets the position as text, hence Pos and not PosNumber.
            const QVariant x = Field(*r, "Xcoord");
            const bool empty =
                x.isNull() || (x.typeId() == QMetaType::QString && x.toString().trimmed().isEmpty());
            Run("INSERT INTO Columns ([Name],[Value]) VALUES (?,?)",
                {TextOf(Field(*r, "Column")), empty ? QStringLiteral("0") : Pos(*r, "Xcoord")});
        }
    }

    void Levels() {
        for (const mdb::Row* r : From(QStringLiteral("level details")))
            Run("INSERT INTO Levels "
                "([Level],[FontName],[FontSize],[Indent],[Bold],[Underline],[Italics],[Caps],"
                "[LinesBefore],[LinesAfter]) VALUES (?,?,?,?,0,0,0,0,?,0)",
                {Field(*r, "Level"), Text(*r, "Font Name"), Field(*r, "Size"), PosNumber(*r, "Indent"),
                 Field(*r, "Points after")});
    }

    void Lines() {
        for (const mdb::Row* r : From(QStringLiteral("lines")))
            Line("Lines",
                 {PosNumber(*r, "X1"), PosNumber(*r, "Y1"), PosNumber(*r, "X2"), PosNumber(*r, "Y2")},
                 Field(*r, "Size"));
    }

    // The font and position of a heading or fixed text.
    QVariantList Placed(const mdb::Row& r) const {
        // The order is that of FontName, FontSize, X and Y in the three statements that use this
        // list; changing one means changing the others.
        return {Text(r, "Font"), Field(r, "Size"), PosNumber(r, "X"), PosNumber(r, "Y")};
    }

    void ProjectText() {
        for (const mdb::Row* r : From(QStringLiteral("Project text")))
            Run("INSERT INTO ProjectText ([FontName],[FontSize],[X],[Y],[Bold],[Underline],[Italics]) "
                "VALUES (?,?,?,?,0,0,0)",
                Placed(*r));
    }

    void SectionText() {
        for (const mdb::Row* r : From(QStringLiteral("Section text")))
            Run("INSERT INTO SectionText "
                "([FontName],[FontSize],[X],[Y],[Bold],[Underline],[Italics],[Justify]) "
                "VALUES (?,?,?,?,0,0,0,'Left')",
                Placed(*r));
    }

    void FixedText() {
        for (const mdb::Row* r : From(QStringLiteral("Texts")))
            Run("INSERT INTO FixedText ([Text],[FontName],[FontSize],[X],[Y],[Bold],[Underline],[Italics]) "
                "VALUES (?,?,?,?,?,0,0,0)",
                QVariantList{Text(*r, "Text")} + Placed(*r));
    }

    // Takes nothing from the older database: every new template gets the same seven entries. Name
    // is the place in the array counted from 1, so "Description" is stored under "2" and
    // "ExtCostMinor" under "7"; reordering the array renumbers them.
    void ColContents() {
        static const char* const kContents[] = {
            "Letters - Upper Case", "Description", "Quantity", "Units", "Rate",
            "ExtCostMajor",         "ExtCostMinor"};
        int n = 0;
        for (const char* value : kContents)
            Run("INSERT INTO ColContents ([Name],[Value]) VALUES (?,?)",
                {QString::number(++n), QString(value)});
    }

    // Keeps each setting twice, in the file and in general_ for the caller. The copy is added
    // after the insert, so it holds no setting that the file refused.
    void General(const QString& name, const QString& value) {
        Run("INSERT INTO tblGeneral ([Name],[Value]) VALUES (?,?)", {name, value});
        general_.append({name, value});
    }

    void Margins() {
        // Called for the table_ it sets; the rows it returns are not used. First then filters the
        // same cached table and fails when the template has no row there.
        From(QStringLiteral("Margins"));
        const mdb::Row& r = rows_.First(table_);
        General("bottommargin", Pos(r, "bottom"));
        General("topmargin", Pos(r, "top"));
    }

    void Picture() {
        From(QStringLiteral("Picture"));
        const mdb::Row& r = rows_.First(table_);
        General("col2width", Pos(r, "column2 width"));
        // A Null picture becomes an empty text, while a Null among the positions around it fails
        // the conversion.
        General("picturename", TextOf(Field(r, "picture")));
        General("x1", Pos(r, "x1"));
        General("x2", Pos(r, "x2"));
        General("y1", Pos(r, "y1"));
        General("y2", Pos(r, "y2"));
    }

    void Page() {
        From(QStringLiteral("Page"));
        const mdb::Row& r = rows_.First(table_);
        General("Page1", TextOf(Field(r, "Text1")));
        General("Page2", TextOf(Field(r, "Text2")));
        General("Pagex", Pos(r, "x"));
        General("Pagey", Pos(r, "y"));
    }

    jet::ConnectionPtr con_;
    TemplateRows& rows_;
    double f_;
    QString table_; // the older table being converted
    GeneralRows general_;
};

bool CreateTemplateFile(const QString& path, Outcome* failure) {
    return CreateEmptyDocument(
        path, QStringLiteral("The printer template"),
        [](clsDBManagement& db, const QString& p) { return db.CreateTemplate(p); }, failure);
}

} // namespace

// True at once when there is no file to replace. False covers both a read-only file and any answer
// but Yes, so the caller cannot tell them apart.
bool MayReplaceTemplate(const QString& target) {
    if (!QFileInfo::exists(target)) return true;
    if (SaidReadOnly(target)) return false;
    return ui::MsgBox("The file " + target + " already exists. Do you want to overwrite?",
                      ui::vbQuestion | ui::vbYesNo) == ui::vbYes;
}

QString PositionText(double value) {
    QString text = vb::Format(value, QStringLiteral("##0.##"));
    // Format writes the separator of the user's settings, but the stored text must have a point,
    // and Val, which PosNumber applies to it, reads only a point. With a decimal comma, 3.81 comes
    // as "3,81" and leaves as "3.81".
    const QChar separator = vb::DecimalSeparator();
    if (separator != u'.') text.replace(separator, u'.');
    return text;
}

Outcome ConvertTemplate(mdb::Database& db, const QString& name, bool inches, const QString& target,
                        GeneralRows* general) {
    // Nothing is read yet: the older tables are read while Writer runs inside the fill, so a table
    // that cannot be read also discards the new file.
    TemplateRows rows(db, name);
    GeneralRows written;
    const Outcome o = BuildDocument(target, CreateTemplateFile, [&](const jet::ConnectionPtr& con) {
        Outcome result;
        try {
            // A position of 1.5 in an inch template is written as 3.81; with a factor of 1 it
            // stays 1.5. `written` is assigned only when Run returns without throwing.
            written = Writer(con, rows, inches ? kCentimetresPerInch : 1.0).Run();
            result.ok = true;
        } catch (const Failure& f) {
            // The Failure is caught inside the callback so that BuildDocument gets an ordinary
            // failed Outcome and can clear up after it.
            result.number = f.number;
            result.description = f.description;
        }
        return result;
    });
    // The settings are handed over only once the document is in place; on failure the caller's
    // list is left alone. `general` may be null.
    if (o.ok && general) *general = written;
    return o;
}

} // namespace older
