#pragma once
// Makes the document databases (projects, description libraries, printer templates, resource library files)
// table by table and column by column, and builds the bill's sorted query. Failures of the steps that matter
// are raised as ClassError; the owner decides whether to go on.

#include "db/Lib1.h"
#include "platform/jet/Jet.h"
#include "platform/os/RunStop.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <utility>

// One column of CreateTablex: its name, the catalogue's numeric data type and, for text, its size.
struct TablexColumn {
    QString name;
    int type = 0;
    int size = 0;
};

// The characters the units of a description library's row hold.
constexpr int kLibraryUnitsWidth = 10;

class clsDBManagement : public QObject {
    Q_OBJECT
public:
    explicit clsDBManagement(QObject* parent = nullptr);
    // The stop of the run this maker works for (its window's Abort): a maker ends early once it is asked.
    // Without one, nothing stops a maker.
    void SetStop(const os::RunStop& stop) { stop_ = stop; }
    ~clsDBManagement() override;

    // An empty database file; the connection text of the new file, or empty after an error box.
    QString CreateDatabase(const QString& strFilePath, const QString& strFormat = QStringLiteral("5"));
    // One table made from column descriptions; an error box on failure.
    void CreateTablex(const jet::ConnectionPtr& conActive, const QString& strTableName,
                      const QVector<TablexColumn>& arrColumns);
    // What a maker does with a file already at its path.
    enum class Existing {
        Refuse,  // raises "already exists" and leaves it
        Ask,     // asks whether to overwrite it; replaces it on Yes
        Replace, // replaces it (the caller asked)
    };
    // The result of a maker stopped on request (SetStop) before its file was whole.
    static constexpr int kStopped = -1;
    // Why a maker stopped on request made nothing at `strFilePath`.
    static QString StoppedText(const QString& strFilePath);
    // A new project file. It is built beside its path and put there only when whole: a failure (a full disk,
    // lists that cannot be copied, a stop) leaves nothing at the path and an existing file as it was. 0 when
    // the project is in its place, kStopped after a stop, else the number of the failure (raised or shown).
    int CreateBill(const QString& strFilePath, Existing existing = Existing::Refuse);
    // Adds the rate build-up table to an existing project or description library.
    void CreateRates(const QString& strFilePath);
    // The statement that selects every bill item in the order of SortField1 to SortField3.
    QString SetSql() const;
    // A new description library, built whole as a bill is, with the same result.
    int CreateDescLibrary(const QString& strFilePath, Existing existing = Existing::Refuse);
    // A new, empty printer template, built whole as a bill is (an existing file is asked about): 0 when it
    // is in its place; else the number of the failure (the user kept the existing file, the file was held,
    // the disk was full), or kStopped after a stop on request. `whyNot` receives why the template was
    // not made; it is empty when the template is in its place.
    int CreateTemplate(const QString& strFilePath, QString* whyNot = nullptr);
    // A resource library file with a single item table, built whole as a template is.
    void CreateResLibrary(const QString& strFilePath);
    // The names of the tables CreateTemplate makes, in the order it makes them.
    static QStringList TemplateTableNames();

signals:
    void ClassError(int number, QString description, QString procedure, QString module);

private:
    void RaiseError(int number, const QString& description, const QString& procedure);
    // Makes a new file for `strFilePath` in a work copy beside it, fills it by `fill` on its open connection
    // and moves it into place only when the steps went through (no failure raised, no stop): until then an
    // existing file stays as it was, held against other writers, and nothing is left at the path. 0 when
    // the file is in place; kStopped after a stop (nothing raised); otherwise the number of the failure,
    // which was raised for `procedure` or shown by the step (none for a No to the overwrite question).
    int BuildFile(const QString& strFilePath, Existing existing, const QString& procedure,
                  const std::function<bool(const jet::ConnectionPtr&)>& fill);
    // Raises a write the system refused (a full disk, a file another program holds, a read-only file) in
    // words, of `target`, with its number (IsRefusedWrite); false, and nothing raised, for any other
    // failure.
    bool RaiseRefusedWrite(const jet::Error& error, const QString& target, const QString& procedure);
    // The file `con` writes as the user knows it: the path chosen for the work copy BuildFile is building.
    QString Target(const jet::ConnectionPtr& con) const;
    // Opens the file just made; a failure is raised for `procedure` and the result is false.
    bool OpenCreated(jet::ConnectionPtr& con, const QString& strFilePath, const QString& procedure);
    // Makes the table with its columns; a failure is raised for `procedure`. False when the user asked to
    // stop.
    bool CreateTable(const jet::ConnectionPtr& con, const QString& table, const QList<TableColumn>& columns,
                     const QString& procedure);
    // A new project's classification lists, copied from the configuration file, and its first option and
    // information rows. A list that cannot be copied (the configuration file held by another program) is
    // shown in an error box and ends it: false, and CreateBill leaves no bill. A failed first row is shown
    // and the rest still run.
    bool CopyListsAndFirstRows();
    // A classification list copied from the configuration file with its columns, key and rows, keyed on
    // ItemID when it has no key there. 0, or the failure's number and `why`.
    int CopyList(const QString& name, QString* why);
    // The rate build-up table on `con`; false when the user asked to stop.
    bool CreateRatesOn(const jet::ConnectionPtr& con);
    // Runs `steps` (false: the user asked to stop) in one transaction on `con` and commits what they made; a
    // failed commit is raised for `procedure`. True when the steps ran to the end and were committed.
    bool InOneTransaction(const jet::ConnectionPtr& con, const QString& procedure,
                          const std::function<bool()>& steps);

    int raised_ = 0; // failures raised so far
    os::RunStop stop_;
    // While BuildFile runs: its work copy and the path chosen for it.
    std::pair<QString, QString> building_;
    jet::ConnectionPtr mvarConnection;
    QString mvarTableName;
};
