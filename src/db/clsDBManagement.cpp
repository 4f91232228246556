#include "db/clsDBManagement.h"

#include "core/mdlGlobal.h"
#include "db/FileReplace.h"
#include "db/Lib1.h"
#include "db/mdlGlobal.h"
#include "platform/jet/FileInUse.h"
#include "platform/jet/NewFileWrites.h"
#include "platform/jet/Transaction.h"
#include "platform/prompt/Prompt.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <cstring>
#include <optional>

namespace {

const QString kModule = QStringLiteral("clsDBManagement");
const QString kCreateBill = QStringLiteral("Create Bill");
const QString kCreateDescLibrary = QStringLiteral("Create Description Library");
const QString kCreateTemplate = QStringLiteral("Create Template");
const QString kCreateResLibrary = QStringLiteral("Create Resource Library");

using Col = TableColumn;

const Col kKey{"[ItemID]", "COUNTER PRIMARY KEY"};

// The project's bill items, in the order of the file format.
const QVector<Col> kBillMainData = {
    kKey,
    {"[UID]", "INTEGER"},
    {"[Primary Code]", "TEXT", 50},
    {"[Secondary Code]", "TEXT", 50},
    {"[UserCode]", "TEXT", 50},
    {"[Level]", "INTEGER"},
    {"[Description]", "MEMO"},
    {"[Quantity]", "TEXT", 30},
    {"[Actual Quantity]", "TEXT", 30},
    {"[Units]", "TEXT", 10},
    {"[Net Rate]", "TEXT", 30},
    {"[NetRateVal]", "DOUBLE"},
    {"[Net Rate2]", "TEXT", 30},
    {"[Net Rate3]", "TEXT", 30},
    {"[Net Rate4]", "TEXT", 30},
    {"[Net Rate5]", "TEXT", 30},
    {"[Net Rate6]", "TEXT", 30},
    {"[Gross Rate]", "TEXT", 30},
    {"[Planned Cost]", "TEXT", 30},
    {"[Element]", "TEXT", 150},
    {"[Location]", "TEXT", 150},
    {"[Group]", "TEXT", 150},
    {"[Project]", "TEXT", 150},
    {"[Bill]", "TEXT", 150},
    {"[Section]", "TEXT", 150},
    {"[Page]", "TEXT", 150},
    {"[BillItem]", "TEXT", 50},
    {"[User]", "TEXT", 150},
    {"[Comments]", "TEXT", 250},
    {"[Trade]", "TEXT", 50},
    {"[Plot]", "TEXT", 50},
    {"[Supplier]", "TEXT", 100},
    {"[Type]", "TEXT", 100},
    {"[CostPlanRef]", "TEXT", 80},
    {"[Marked]", "BIT"},
    {"[Measured Quantity]", "TEXT", 30},
};

const QVector<Col> kRates = {
    kKey,
    {"[BillID]", "INTEGER"},
    {"[ResID]", "INTEGER"},
    {"[Cat1]", "TEXT", 50},
    {"[Cat2]", "TEXT", 50},
    {"[Cat3]", "TEXT", 50},
    {"[Description]", "TEXT", 255},
    {"[SupplyQuant]", "DOUBLE"},
    {"[ReqQuantity]", "DOUBLE"},
    {"[Units]", "TEXT", 10},
    {"[BuyRate]", "DOUBLE"},
    {"[NetRate]", "DOUBLE"},
    {"[Waste]", "DOUBLE"},
    {"[CostCode]", "TEXT", 20},
    {"[Comments]", "TEXT", 250},
    {"[Composite]", "YESNO"},
    {"[Profits]", "DOUBLE"},
    {"[MCD]", "DOUBLE"},
    {"[Discount]", "DOUBLE"},
    {"[Adjust]", "DOUBLE"},
    {"[Supplier]", "TEXT", 255},
};

// A named setting: the projects' and libraries' options and the project's information.
const QVector<Col> kNameValue = {kKey, {"[Name]", "TEXT", 50}, {"[Value]", "TEXT", 255}};

// The font, position and style of a text on the printed page, shared by the template's text tables.
const QVector<Col> kPlacedText = {
    {"[FontName]", "TEXT", 50}, {"[FontSize]", "DOUBLE"}, {"[X]", "DOUBLE"},     {"[Y]", "DOUBLE"},
    {"[Bold]", "YESNO"},        {"[Underline]", "YESNO"}, {"[Italics]", "YESNO"}};

// A ruled line of the template: its two ends and its thickness.
const QVector<Col> kLine = {kKey,
                            {"[X1]", "DOUBLE"},
                            {"[X2]", "DOUBLE"},
                            {"[Y1]", "DOUBLE"},
                            {"[Y2]", "DOUBLE"},
                            {"[Size]", "DOUBLE"}};

// A table's columns from its parts, in order.
QVector<Col> Join(const QVector<Col>& a, const QVector<Col>& b, const QVector<Col>& c = {}) {
    return a + b + c;
}

struct TableDef {
    const char* name;
    QVector<Col> columns;
};

// The project's tables after tblMainData and tblRates, in the order they are made.
const QVector<TableDef> kBillTables = {
    {"tblCalculations",
     {{"[DimID]", "COUNTER PRIMARY KEY"},
      {"[ItemID]", "LONG"},
      {"[A]", "DOUBLE"},
      {"[B]", "DOUBLE"},
      {"[C]", "DOUBLE"},
      {"[TimesIn]", "TEXT", 255},
      {"[TimesInVal]", "DOUBLE"},
      {"[OrderNo]", "DOUBLE"},
      {"[Notes1]", "TEXT", 255},
      {"[Notes2]", "TEXT", 255},
      {"[Notes3]", "TEXT", 255},
      {"[User]", "TEXT", 50},
      {"[Link]", "LONG"},
      {"[LinkCode]", "TEXT", 50},
      {"[LinkType]", "TEXT", 10},
      {"[LinkA]", "LONG"},
      {"[LinkB]", "LONG"},
      {"[LinkC]", "LONG"},
      {"[LinkD]", "LONG"}}},
    {"tblWasteCalcs",
     {kKey,
      {"[LinkID]", "LONG"},
      {"[Calculation]", "TEXT", 255},
      {"[Result]", "DOUBLE"},
      {"[Notes]", "TEXT", 250}}},
    {"tblWasteNames", {kKey, {"[Description]", "TEXT", 250}, {"[Value]", "DOUBLE"}}},
    {"tblOptions", kNameValue},
    {"tblInfo", kNameValue},
    {"tblSimpleRate", {kKey, {"[BillId]", "INTEGER"}, {"[Description]", "TEXT", 255}, {"[Rate]", "DOUBLE"}}},
};

// Copied with their rows from the configuration database into every new project.
const char* const kClassificationTables[] = {"tblElements", "tblLocations", "tblGroups",    "tblBills",
                                             "tblTrades",   "tblTypes",     "tblSuppliers", "tblPlots"};

const QVector<Col> kLibraryMainData = {
    kKey,
    {"[Primary Code]", "TEXT", 50},
    {"[Secondary Code]", "TEXT", 50},
    {"[Level]", "INTEGER"},
    {"[Description]", "MEMO"},
    {"[Units]", "TEXT", kLibraryUnitsWidth},
    {"[Rate]", "TEXT", 20},
    {"[Use]", "TEXT", 50},
    {"[Cost Code]", "TEXT", 50},
    {"[Comments]", "TEXT", 50},
};

// The printer template's tables, in the order they are made.
const QVector<TableDef> kTemplateTables = {
    {"ColContents", {kKey, {"[Name]", "TEXT", 50}, {"[Value]", "TEXT", 50}, {"[Justify]", "TEXT", 50}}},
    {"CollectionLines", kLine},
    {"CollectionText", Join({kKey}, kPlacedText, {{"[YCoord]", "DOUBLE"}})},
    {"Columns", {kKey, {"[Name]", "TEXT", 50}, {"[Value]", "TEXT", 50}}},
    {"Fields",
     {kKey, {"[Column]", "INTEGER"}, {"[Field]", "TEXT", 50}, {"[Start]", "DOUBLE"}, {"[Width]", "DOUBLE"}}},
    {"FixedText", Join({kKey, {"[Text]", "TEXT", 50}}, kPlacedText)},
    {"tblGeneral", {kKey, {"[Name]", "TEXT", 50}, {"[Value]", "TEXT", 50}}},
    {"Levels",
     {kKey,
      {"[Level]", "INTEGER"},
      {"[FontName]", "TEXT", 50},
      {"[FontSize]", "DOUBLE"},
      {"[Indent]", "DOUBLE"},
      {"[Bold]", "YESNO"},
      {"[Underline]", "YESNO"},
      {"[Italics]", "YESNO"},
      {"[Caps]", "YESNO"},
      {"[LinesBefore]", "DOUBLE"},
      {"[LinesAfter]", "DOUBLE"}}},
    {"Lines", kLine},
    {"ProjectText", Join({kKey}, kPlacedText)},
    {"SectionText", Join({kKey}, kPlacedText, {{"[Justify]", "TEXT", 50}})},
};

const QVector<Col> kResLibraryMainData = {
    kKey,
    {"[Cat1]", "TEXT", 50},
    {"[Cat2]", "TEXT", 50},
    {"[Cat3]", "TEXT", 50},
    {"[Description]", "TEXT", 255},
    {"[Units]", "TEXT", 20},
    {"[Date]", "DATE"},
    {"[Comments]", "TEXT", 250},
    {"[Index]", "INTEGER"},
    {"[CostCode]", "TEXT", 50},
    {"[SupplyQuant]", "DOUBLE"},
    {"[SupplyCost]", "DOUBLE"},
    {"[Waste]", "DOUBLE"},
    {"[Adjust]", "DOUBLE"},
    {"[Discount]", "DOUBLE"},
    {"[Profits]", "DOUBLE"},
    {"[MCD]", "DOUBLE"},
    {"[Supplier]", "TEXT", 255},
    {"[Composite]", "YESNO"},
};

// Names the work copy a maker builds and the path it is for, while it lives.
class Building {
public:
    Building(std::pair<QString, QString>& slot, const QString& work, const QString& target) : slot_(slot) {
        slot_ = {work, target};
    }
    ~Building() { slot_ = {}; }
    Building(const Building&) = delete;
    Building& operator=(const Building&) = delete;

private:
    std::pair<QString, QString>& slot_;
};

// The short error box (the description and the number in brackets): ShowErrBox itself is the core's, which
// this library sits below.
void ErrBox(int number, const QString& description) {
    ui::MsgBox(description + " (" + QString::number(number) + ")", ui::vbCritical | ui::vbOKOnly);
}

QString CreateFailedText(const QString& path) {
    return QFileInfo::exists(path) ? "The file " + path + " already exists."
                                   : "Unable to create the database " + path;
}

QString TableFailedText(const jet::ConnectionPtr& con, const QString& table) {
    const QString text = con ? con->LastError().description : QString();
    return text.isEmpty() ? "Unable to create the table " + table : text;
}

// The jet type word of a catalogue data type number (the numbers the older catalogue used).
QString TypeWordOf(int adoType) {
    switch (adoType) {
    case 2:  // small integer
    case 3:  // integer
    case 17: // unsigned tiny integer
        return QStringLiteral("LONG");
    case 4:   // single
    case 5:   // double
    case 6:   // currency
    case 131: // numeric
        return QStringLiteral("DOUBLE");
    case 7: // date
        return QStringLiteral("DATE");
    case 11: // boolean
        return QStringLiteral("YESNO");
    case 201: // long text
    case 203:
        return QStringLiteral("MEMO");
    case 129: // text
    case 130:
    case 200:
    case 202:
        return QStringLiteral("TEXT");
    default:
        return {};
    }
}

} // namespace

clsDBManagement::clsDBManagement(QObject* parent) : QObject(parent) {}

clsDBManagement::~clsDBManagement() = default;

void clsDBManagement::RaiseError(int number, const QString& description, const QString& procedure) {
    ++raised_;
    emit ClassError(number, description, procedure, kModule);
}

bool clsDBManagement::RaiseRefusedWrite(const jet::Error& error, const QString& target,
                                        const QString& procedure) {
    int number = 0;
    if (error.number == jet::kErrDiskFull)
        number = jet::kErrDiskFull;
    else if (jet::IsInUse(error))
        number = jet::kErrFileInUse;
    else if (jet::IsReadOnlyFile(error))
        number = jet::kErrFileAccess;
    if (number == 0) return false;
    LastDbResult = number;
    RaiseError(number, "Unable to create " + target + ": " + WriteFailureReason(error), procedure);
    return true;
}

bool clsDBManagement::OpenCreated(jet::ConnectionPtr& con, const QString& strFilePath,
                                  const QString& procedure) {
    LastDbResult = OpenConnection(con, strFilePath, QString());
    if (LastDbResult == 0) return true;
    RaiseError(LastDbResult, LastErrorText, procedure);
    return false;
}

bool clsDBManagement::CreateTable(const jet::ConnectionPtr& con, const QString& table,
                                  const QList<TableColumn>& columns, const QString& procedure) {
    LastDbResult = CreateTableWithColumns(con, table, columns);
    if (LastDbResult != 0 && !RaiseRefusedWrite(con->LastError(), Target(con), procedure))
        RaiseError(LastDbResult, TableFailedText(con, table), procedure);
    return !stop_.Requested();
}

QString clsDBManagement::CreateDatabase(const QString& strFilePath, const QString& strFormat) {
    bool ok = false;
    const int engineType = strFormat.toInt(&ok);
    const int rc = CreateJetDatabase(strFilePath, ok ? engineType : 5);
    if (rc != 0) {
        ErrBox(rc, CreateFailedText(strFilePath));
        return {};
    }
    return "Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Engine Type=" + strFormat +
           ";Data Source=" + strFilePath;
}

void clsDBManagement::CreateTablex(const jet::ConnectionPtr& conActive, const QString& strTableName,
                                   const QVector<TablexColumn>& arrColumns) {
    // The whole table is checked before anything is made, so a bad description leaves no half table.
    for (const TablexColumn& c : arrColumns) {
        if (TypeWordOf(c.type).isEmpty()) {
            ErrBox(jet::kErrStatement, "Unknown data type " + QString::number(c.type) + " of " + c.name);
            return;
        }
    }
    int rc = CreateEmptyTable(conActive, "[" + strTableName + "]");
    if (rc != 0) {
        ErrBox(rc, TableFailedText(conActive, strTableName));
        return;
    }
    for (const TablexColumn& c : arrColumns) {
        const QString word = TypeWordOf(c.type);
        rc = AddTableColumn(conActive, "[" + strTableName + "]", "[" + c.name + "]", word,
                            word == "TEXT" ? static_cast<short>(c.size) : short(0));
        if (rc != 0) {
            ErrBox(rc, TableFailedText(conActive, strTableName));
            // The older catalogue added a table whole or not at all.
            conActive->Execute("DROP TABLE [" + strTableName + "]");
            return;
        }
    }
}

int clsDBManagement::BuildFile(const QString& strFilePath, Existing existing, const QString& procedure,
                               const std::function<bool(const jet::ConnectionPtr&)>& fill) {
    const QFileInfo fi(strFilePath);
    // The file is built in a work copy beside it: a folder that cannot be written is said as such, by the
    // name the user chose.
    if (const QString problem = FolderWriteProblem(strFilePath); !problem.isEmpty()) {
        RaiseError(LastDbResult = jet::kErrFileAccess, "Unable to create " + strFilePath + ": " + problem,
                   procedure);
        return LastDbResult;
    }
    std::optional<jet::WriteHold> held;
    if (fi.exists() || fi.isSymLink()) {
        // Whatever lies at the path and is not ours to replace stays as it is.
        if (existing == Existing::Refuse || !fi.isFile()) {
            RaiseError(LastDbResult = jet::kErrUnspecified, CreateFailedText(strFilePath), procedure);
            return LastDbResult;
        }
        // A file the user protected is not replaced, nor asked about.
        if (FileIsReadOnly(strFilePath)) {
            RaiseError(LastDbResult = jet::kErrFileAccess,
                       "Unable to replace " + strFilePath + ": " + ReadOnlyReason(strFilePath), procedure);
            return LastDbResult;
        }
        if (existing == Existing::Ask &&
            ui::MsgBox("The file " + strFilePath + " already exists. Do you want to overwrite?",
                       ui::vbQuestion | ui::vbYesNo, QStringLiteral("Dunvary")) != ui::vbYes)
            return LastDbResult = jet::kErrUnspecified;
        // Another program instance or connection may be writing it: that work would be lost with it. It stays
        // held against other writers until the new file is in its place.
        held.emplace(strFilePath);
        if (held->InUse()) {
            RaiseError(LastDbResult = jet::kErrFileInUse,
                       "Unable to replace " + strFilePath + ": " + InUseReason(), procedure);
            return LastDbResult;
        }
    }
    RemoveLeftoverWork(strFilePath);
    WorkFile fresh(WorkPathBeside(strFilePath));
    const Building building(building_, fresh.Path(), strFilePath);
    // The work file reaches the disk once, finished, as it is put in its place.
    LastDbResult = jet::CreateDatabase(fresh.Path(), nullptr, jet::NewFileFlush::Later);
    if (LastDbResult != 0) {
        RaiseError(LastDbResult,
                   LastDbResult == jet::kErrDiskFull
                       ? "Unable to create " + strFilePath + ": " + DiskFullReason()
                       : "Unable to create the database " + strFilePath,
                   procedure);
        return LastDbResult;
    }
    if (stop_.Requested()) return kStopped;
    const int raisedBefore = raised_;
    bool complete = false;
    {
        jet::ConnectionPtr con;
        if (!OpenCreated(con, fresh.Path(), procedure)) return LastDbResult;
        {
            const jet::NewFileWrites newFile(con, jet::NewFileFlush::Later);
            complete = fill(con);
        }
        con->Close();
    }
    if (raised_ != raisedBefore) return LastDbResult != 0 ? LastDbResult : jet::kErrUnspecified;
    if (stop_.Requested()) return kStopped;
    // A step that showed its own failure (the lists of a bill) stopped short.
    if (!complete) return LastDbResult != 0 ? LastDbResult : jet::kErrUnspecified;
    int errnum = 0;
    if (!RenameOver(fresh.Path(), strFilePath, &errnum)) {
        const bool full = IsDiskFullErrno(errnum);
        LastDbResult = full ? jet::kErrDiskFull : jet::kErrFileAccess;
        RaiseError(LastDbResult,
                   "Unable to write " + strFilePath + ": " +
                       (full ? DiskFullReason() : QString::fromLocal8Bit(std::strerror(errnum))),
                   procedure);
        return LastDbResult;
    }
    fresh.Keep();
    return LastDbResult = 0;
}

QString clsDBManagement::StoppedText(const QString& strFilePath) {
    return "The file " + strFilePath +
           " was not made: it was stopped on request before all its tables were made. A file already there "
           "is kept as it was.";
}

int clsDBManagement::CreateBill(const QString& strFilePath, Existing existing) {
    return BuildFile(strFilePath, existing, kCreateBill, [this](const jet::ConnectionPtr& con) {
        mvarConnection = con;
        const bool made = InOneTransaction(mvarConnection, kCreateBill, [this] {
            mvarTableName = QStringLiteral("tblMainData");
            if (!CreateTable(mvarConnection, mvarTableName, kBillMainData, kCreateBill)) return false;
            CreateRatesOn(mvarConnection);
            for (const TableDef& t : kBillTables) {
                mvarTableName = QString::fromLatin1(t.name);
                LastDbResult = CreateTableWithColumns(mvarConnection, mvarTableName, t.columns);
            }
            return true;
        });
        // Empty texts are accepted by every text column of this engine: the zero-length property the older
        // catalogue needed has nothing to switch on.
        // The lists and the first rows go in a second transaction. A bill without its classification lists is
        // no bill to work in.
        bool listsCopied = false;
        if (made)
            InOneTransaction(mvarConnection, kCreateBill,
                             [&] { return listsCopied = CopyListsAndFirstRows(); });
        mvarConnection.reset();
        ui::DoEvents();
        return made && listsCopied;
    });
}

bool clsDBManagement::CopyListsAndFirstRows() {
    for (const char* table : kClassificationTables) {
        QString why;
        if (const int rc = CopyList(QString::fromLatin1(table), &why)) {
            // Most often another program holds the configuration database just now.
            LastDbResult = rc;
            ErrBox(rc, "The new bill was not made: its classification lists could not be copied from the "
                       "configuration database " +
                           ConfigFolder + ConfigDbName + ". " + why +
                           " Try again when no other program is using it.");
            return false;
        }
    }

    const QString created = QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    const QString rows[] = {
        "INSERT INTO [tblOptions] ([Name],[Value]) VALUES ('Revision','" + QString::number(VersionNumber) +
            "')",
        "INSERT INTO [tblInfo] ([Name],[Value]) VALUES ('Created','" + jet::EscapeQuotes(created) + "')",
    };
    for (const QString& sql : rows) {
        const int rc = mvarConnection->Execute(sql);
        if (rc != 0) ErrBox(rc, mvarConnection->LastError().description);
    }
    return true;
}

int clsDBManagement::CopyList(const QString& name, QString* why) {
    // The configuration file stays attached to the end of the transaction: the lists are read from it once.
    bool keyed = false;
    int rc = mvarConnection->CopyTableFrom(ConfigFolder + ConfigDbName, name, &keyed);
    // A list the configuration keeps without a key is keyed on ItemID, as every list once was.
    if (rc == 0 && !keyed)
        rc = mvarConnection->Execute("ALTER TABLE [" + name + "] ADD PRIMARY KEY (ItemID)");
    if (rc != 0) *why = mvarConnection->LastError().description;
    return rc;
}

void clsDBManagement::CreateRates(const QString& strFilePath) {
    jet::ConnectionPtr con;
    if (!OpenCreated(con, strFilePath, kCreateBill)) return; // no connection, no table
    InOneTransaction(con, kCreateBill, [&] { return CreateRatesOn(con); });
}

bool clsDBManagement::CreateRatesOn(const jet::ConnectionPtr& con) {
    mvarTableName = QStringLiteral("tblRates");
    const bool existed = TableExists(mvarTableName, con);
    if (!CreateTable(con, mvarTableName, kRates, kCreateBill)) return false;
    // A file that has the table already is given the columns it lacks (those it has fail, unshown).
    if (existed)
        for (const Col& c : kRates)
            LastDbResult = AddTableColumn(con, mvarTableName, QString::fromLatin1(c.name),
                                          QString::fromLatin1(c.type), c.size);
    return true;
}

bool clsDBManagement::InOneTransaction(const jet::ConnectionPtr& con, const QString& procedure,
                                       const std::function<bool()>& steps) {
    // Each definition committed alone waits for the disk twice; together they wait once. What the steps made
    // before a stop is kept, as it was when each was committed alone.
    jet::Transaction transaction(con);
    const bool complete = steps();
    if (!transaction.Active()) return complete; // not begun: every step was committed alone
    const int rc = transaction.Commit();
    if (rc == 0) return complete;
    LastDbResult = rc;
    if (!RaiseRefusedWrite(con->LastError(), Target(con), procedure))
        RaiseError(rc, con->LastError().description, procedure);
    return false;
}

QString clsDBManagement::Target(const jet::ConnectionPtr& con) const {
    const QString path = con ? con->Path() : QString();
    return building_.first.isEmpty() || !SameFile(path, building_.first) ? path : building_.second;
}

QString clsDBManagement::SetSql() const {
    // The first 25 characters are fixed: the report run cuts them off to keep the filter and order.
    QString sql = QStringLiteral("SELECT * from tblMainData");
    if (SortField1 != QLatin1String("None")) sql += " ORDER BY [" + SortField1 + "],";
    for (const QString& key : {SortField2, SortField3}) {
        if (key == QLatin1String("None")) continue;
        if (!sql.contains(QLatin1String("ORDER BY"))) sql += QLatin1String(" ORDER BY ");
        sql += " [" + key + "],";
    }
    if (!sql.contains(QLatin1String("ORDER BY"))) sql += QLatin1String(" ORDER BY ");
    if (CurrentDescLibPath.contains(QLatin1String("CESMM")) && sql.contains(QLatin1String("Primary Code")))
        sql += QLatin1String(" [Secondary Code],");
    return sql + QLatin1String("[ItemID]");
}

int clsDBManagement::CreateDescLibrary(const QString& strFilePath, Existing existing) {
    // Units and Rate take empty texts as they are: this engine has no zero-length switch to set.
    return BuildFile(strFilePath, existing, kCreateDescLibrary, [this](const jet::ConnectionPtr& con) {
        return InOneTransaction(con, kCreateDescLibrary, [&] {
            if (!CreateTable(con, QStringLiteral("tblMainData"), kLibraryMainData, kCreateDescLibrary))
                return false;
            CreateOptionsTable(con);
            CreateRatesOn(con);
            return true;
        });
    });
}

QStringList clsDBManagement::TemplateTableNames() {
    QStringList names;
    for (const TableDef& t : kTemplateTables)
        names << QString::fromLatin1(t.name);
    return names;
}

int clsDBManagement::CreateTemplate(const QString& strFilePath, QString* whyNot) {
    QString why;
    // A failure raised on the way is the reason; the first one counts.
    const QMetaObject::Connection raised =
        connect(this, &clsDBManagement::ClassError, this, [&why](int, const QString& description) {
            if (why.isEmpty()) why = description;
        });
    const int rc =
        BuildFile(strFilePath, Existing::Ask, kCreateTemplate, [this](const jet::ConnectionPtr& con) {
            return InOneTransaction(con, kCreateTemplate, [&] {
                for (const TableDef& t : kTemplateTables) {
                    const QString name = QString::fromLatin1(t.name);
                    if (!CreateTable(con, name, t.columns, kCreateTemplate)) return false;
                }
                return true;
            });
        });
    disconnect(raised);
    if (rc == kStopped && why.isEmpty())
        why = QStringLiteral("The template was stopped on request before all its tables were made.");
    else if (rc != 0 && why.isEmpty())
        why = CreateFailedText(strFilePath);
    if (whyNot) *whyNot = why;
    return rc;
}

void clsDBManagement::CreateResLibrary(const QString& strFilePath) {
    BuildFile(strFilePath, Existing::Ask, kCreateResLibrary, [this](const jet::ConnectionPtr& con) {
        return InOneTransaction(con, kCreateResLibrary, [&] {
            return CreateTable(con, QStringLiteral("tblMainData"), kResLibraryMainData, kCreateResLibrary);
        });
    });
}
