#include "core/Startup.h"

#include "core/AppWindows.h"
#include "core/RecentFiles.h"
#include "core/mdlGlobal.h"
#include "db/CompactDocument.h"
#include "db/Lib1.h"
#include "db/mdlGlobal.h"
#include "platform/excel/ExcelApp.h"
#include "platform/os/Os.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <functional>
#include <memory>

namespace {

QString g_programFolder;
// Held for the whole run: a second instance cannot take it.
std::unique_ptr<os::SingleInstance> g_instanceLock;

constexpr int kErrTypeMismatch = 13;
constexpr int kErrBadFileName = 52;
constexpr int kErrFileNotFound = 53;

// What stopped a step of the sequence.
struct StepFault {
    int number = 0;
    QString description;
};

// Runs the numbered steps of Main. A step's expected faults (a setting that does not convert, a file that
// cannot be named or found) skip the step; any other fault is shown with its line and reported, and the
// step runs again when the user does not quit.
class Sequence {
public:
    QString progress;

    void Run(int line, const std::function<StepFault()>& step) {
        for (;;) {
            const StepFault f = step();
            if (f.number == 0 || f.number == kErrTypeMismatch || f.number == kErrBadFileName ||
                f.number == kErrFileNotFound)
                return;
            ui::MsgBox(QStringLiteral("Error in line %1-%2").arg(line).arg(f.description), ui::vbOKOnly,
                       os::AppTitle());
            ReportError(f.number, f.description, QStringLiteral("Main"), QStringLiteral("mdGlobal"), progress,
                        0);
        }
    }
};

// A step of the installed start-up windows; without them start-up passes over it.
template <class Step> void Call(Step step) {
    if (StartupWindows* windows = Service<StartupWindows>::Get()) (windows->*step)();
}

[[noreturn]] void Fatal(const QString& message) {
    ui::MsgBox(message, ui::vbCritical + ui::vbOKOnly, QStringLiteral("Dunvary"));
    EndProgram();
}

StepFault ExecuteFault(const QString& sql) {
    const int rc = ConfigConnection->Execute(sql);
    return rc == 0 ? StepFault{} : StepFault{rc, ConfigConnection->LastError().description};
}

// A name/value table of the configuration database, made with its first rows when it cannot be opened.
StepFault EnsureNameValueTable(const QString& table, int valueSize, const QStringList& firstRows) {
    if (OpenRecordset(ConfigInfoRecordset, ConfigConnection, QStringLiteral("SELECT * from ") + table,
                      false) == 0)
        return {};
    CreateEmptyTable(ConfigConnection, table);
    AddTableColumn(ConfigConnection, table, QStringLiteral("[Name]"), QStringLiteral("TEXT"), 50);
    AddTableColumn(ConfigConnection, table, QStringLiteral("[Value]"), QStringLiteral("TEXT"),
                   static_cast<short>(valueSize));
    for (const QString& row : firstRows)
        if (StepFault f =
                ExecuteFault(QStringLiteral("INSERT INTO [%1] ([Name],[Value]) VALUES (%2)").arg(table, row));
            f.number != 0)
            return f;
    return {};
}

// The configuration database compacted: config.dvc, else an older version's config.mdb where that one
// compacts. A config.dvc that cannot be is said in words, about that file; one refused for what it is
// (damaged, empty, of another kind) ends the program, left as it was: nothing can run on it, and writing
// into it would cost what a backup could still give back.
void CompactConfiguration() {
    const QString current = ConfigFolder + ConfigDbName;
    const jet::Error failed = CompactDocument(current, FileKind::Configuration);
    if (failed.number == 0) return;
    const QString older = ConfigFolder + QStringLiteral("config.mdb");
    if (QFileInfo(older).isFile() && CompactDocument(older, FileKind::Configuration).number == 0) {
        ConfigDbName = QStringLiteral("config.mdb");
        return;
    }
    if (!QFileInfo(current).isFile()) return; // the open that follows says it is missing
    if (!IsRefusedFile(failed)) {
        ui::MsgBox(failed.description, ui::vbExclamation + ui::vbOKOnly, QStringLiteral("Dunvary"));
        return;
    }
    QString text = failed.description;
    const QString shipped = QDir(ProgramFolder()).filePath(QStringLiteral("config.dvc"));
    if (QFileInfo(shipped).isFile() &&
        QFileInfo(shipped).canonicalFilePath() != QFileInfo(current).canonicalFilePath())
        text += " Or start from the configuration Dunvary ships with: copy " + shipped + " in place of " +
                current + " (the units, lists and settings kept in it since are then lost).";
    Fatal(text + " Dunvary cannot start without its configuration and closes now.");
}

void WaitForSplash(const QElapsedTimer& since, double seconds) {
    const qint64 wanted = static_cast<qint64>(seconds * 1000.0);
    for (;;) {
        ui::DoEvents();
        if (since.elapsed() > wanted) break;
        QThread::msleep(10); // rests between turns of the pump instead of spinning the processor
    }
}

} // namespace

QString ProgramFolder() {
    return g_programFolder.isEmpty() ? os::AppPath() : g_programFolder;
}

void SetProgramFolder(const QString& folder) {
    g_programFolder = folder;
}

void Main() {
    RunMain(StartupOptions{});
}

void SetRunTimeGlobals() {
    VersionNumber = os::VersionNumber();
    CodingMode = Setting(settings::keys::LetterFirst) == QLatin1String("1") ? QStringLiteral("letterfirst")
                                                                            : QStringLiteral("numeric");
}

void ReleaseSingleInstance() {
    g_instanceLock.reset();
}

void RunMain(const StartupOptions& options) {
    const QString title = os::AppTitle();
    Sequence seq;

    // 1. One instance at a time.
    g_instanceLock.reset();
    g_instanceLock = std::make_unique<os::SingleInstance>(title, options.lockFolder);
    if (!g_instanceLock->Acquire()) {
        ui::MsgBox(title + QStringLiteral(" is already running on this machine."),
                   ui::vbExclamation + ui::vbOKOnly, title);
        EndProgram();
    }

    // 2-3. The window collections; the splash wait counts from here.
    if (DocumentWindows* documents = Service<DocumentWindows>::Get()) documents->CreateCollections();
    QElapsedTimer startTime;
    startTime.start();
    seq.progress = QStringLiteral("Created colbills and coldims");

    // 4-8. Recent files, settings, version.
    LoadMRU(QStringLiteral("MRUFiles"), MRUList);
    seq.Run(5, [] {
        int err = 0;
        const qint16 value = vb::CInt(Setting(settings::keys::CopyRogue), &err);
        CopyRogueSetting = err == 0 ? value : 0;
        return StepFault{err, QStringLiteral("Type mismatch")};
    });
    SetRunTimeGlobals();
    ConfigDbName = QStringLiteral("config.dvc");

    // 9-11. The data and configuration folders.
    DataFolder.clear();
    if (FileExists(QDir(ProgramFolder()).filePath(QStringLiteral("config.ini")))) ReadConfigIni();
    DataFolder = ResolveDataFolder(DataFolder);
    ConfigFolder = DataFolder + QStringLiteral("Config/");
    // Every workbook a report shows is kept here, the first of a session too.
    excel::SetWorkbooksFolder(DataFolder + QStringLiteral("Workbooks"));
    if (DataFolder.contains(QLatin1Char('\'')))
        ui::MsgBox(
            QStringLiteral("Your Dunvary documents directory contains an invalid character. Dunvary will "
                           "fail to print."),
            ui::vbCritical + ui::vbOKOnly, QStringLiteral("Dunvary"));
    seq.progress = QStringLiteral("Creating config path");

    // 12. Both folders, when missing. The data folder's parents too: a profile without a documents folder
    // would otherwise leave the program without its configuration.
    if (!DirectoryExists(DataFolder) && !QDir().mkpath(DataFolder))
        LastErrorText = QStringLiteral("Path not found");
    if (!DirectoryExists(ConfigFolder)) TryMakeDir(ConfigFolder);
    seq.progress = QStringLiteral("Udating rev 46");

    // 13-14. Support files and the help file.
    CopySupportFiles();
    seq.progress = QStringLiteral("Checking config path exists");
    // The user guide is read where it ships: a copy in the data folder would outlive the program's updates.
    HelpFile = ProgramFolder() + QStringLiteral("/guide.html");
    seq.progress = QStringLiteral("Setting connections");

    // 15-17. The main window (its load runs the update check), the splash, the version file.
    Call(&StartupWindows::LoadMainWindow);
    seq.progress = QStringLiteral("Loaded frmMain");
    Call(&StartupWindows::ShowSplash);
    WriteVersionFile();

    // 18-19. The configuration database, compacted, then opened.
    CompactConfiguration();
    seq.progress = QStringLiteral("Compacted database");
    LastDbResult = OpenConnection(ConfigConnection, ConfigFolder + ConfigDbName, QString());
    if (LastDbResult != 0) Fatal(QStringLiteral("Config file is missing"));

    // 20-22. Plots, item units, the units.
    if (!TableExists(QStringLiteral("tblPlots"), ConfigConnection)) EnsurePlotsTable(ConfigConnection);
    FixItemUnits();
    LastDbResult =
        OpenRecordset(UnitsRecordset, ConfigConnection, QStringLiteral("SELECT * from tblUnits"), false);
    if (LastDbResult != 0) Fatal(QStringLiteral("Units missing from Config file"));

    // 23. Default folders of the dialogs, once per user.
    if (Setting(settings::keys::DefaultFoldersSet) != QLatin1String("1")) {
        SetDefaultFolders();
        SaveSetting(settings::keys::DefaultFoldersSet, QStringLiteral("1"));
    }

    // 24-26. The tables the rest of the program expects.
    seq.Run(24, [] {
        return EnsureNameValueTable(QStringLiteral("tblInfo"), 50, {QStringLiteral("'Revision','0'")});
    });
    seq.progress = QStringLiteral("tblInfo tables created");
    seq.Run(25, [] {
        return EnsureNameValueTable(
            QStringLiteral("tblAutoCorrect"), 150,
            {QStringLiteral("'(P)','(Provisional)'"), QStringLiteral("'(A)','(Approximate)'")});
    });
    seq.progress = QStringLiteral("tblAutoCorrect created");
    if (!TableExists(QStringLiteral("tblTrades"), ConfigConnection)) EnsureTradesTable(ConfigConnection);
    if (!TableExists(QStringLiteral("tblBills"), ConfigConnection)) EnsureBillsTable(ConfigConnection);
    if (!TableExists(QStringLiteral("tblTypes"), ConfigConnection)) EnsureTypesTable(ConfigConnection);
    if (!TableExists(QStringLiteral("tblSuppliers"), ConfigConnection))
        EnsureSuppliersTable(ConfigConnection);
    seq.progress = QStringLiteral("Trades and Bills tables created");

    // 27-31. The name/value store, auto-correct, price book, the units' decimal places (the Excel setting is
    // read where a report uses it).
    OpenRecordset(ConfigInfoRecordset, ConfigConnection, QStringLiteral("SELECT * from tblInfo"), false);
    SetupAutoCorrect();
    seq.progress = QStringLiteral("Setup Auto Correct");
    PriceBookPath = Setting(settings::keys::PriceBook);
    AddTableColumn(ConfigConnection, QStringLiteral("tblUnits"), QStringLiteral("[DP]"),
                   QStringLiteral("INTEGER"), 0);

    // 32-33. The splash stays up its time; then the main window and the project manager.
    WaitForSplash(startTime, options.splashWaitSeconds);
    Call(&StartupWindows::ShowMainWindow);
    Call(&StartupWindows::UnloadSplash);
    Call(&StartupWindows::ShowProjectManager);
}

void ReadConfigIni() {
    QFile file(QDir(ProgramFolder()).filePath(QStringLiteral("config.ini")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        // The value is everything after the first "=", so a folder whose name holds one is kept whole.
        if (line.left(eq).toLower() == QLatin1String("dunvarydir")) DataFolder = line.mid(eq + 1).trimmed();
    }
}

QString ResolveDataFolder(const QString& configured) {
    QString folder = configured;
    if (folder.size() < 2) {
        QString profile = qEnvironmentVariable("USERPROFILE");
        if (profile.isEmpty()) profile = qEnvironmentVariable("HOME");
        folder = profile + QStringLiteral("/Documents/Dunvary/");
    }
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

void CopySupportFiles() {
    const QString source = ProgramFolder() + QLatin1Char('/');
    auto copyWhenMissing = [&](const QString& name) {
        if (!FileExists(ConfigFolder + name)) TryCopyFile(source + name, ConfigFolder + name);
    };
    copyWhenMissing(QStringLiteral("config.dvc"));
    // The older name only for a folder that has no configuration database under the newer one; an existing
    // "config.mdb" (the user's own, when it is the one in use) is never replaced by the shipped copy.
    if (!FileExists(ConfigFolder + QStringLiteral("config.dvc")))
        copyWhenMissing(QStringLiteral("config.mdb"));
    for (const char* name : {"system.mdw", "ver.dat", "dunvary.html", "steel01.dvl"})
        copyWhenMissing(QString::fromLatin1(name));
    // The user's own word list, with the words added to it, is never replaced, whatever the case of its name.
    if (DictionaryFile(ConfigFolder).isEmpty())
        TryCopyFile(source + QStringLiteral("dictionary.txt"),
                    ConfigFolder + QStringLiteral("dictionary.txt"));
    // The default price book, only where the user has none: a library there is the user's own.
    const QString library = DataFolder + QStringLiteral("Libraries/resource.dvr");
    if (!FileExists(library) && FileExists(source + QStringLiteral("resource.dvr")) &&
        QDir().mkpath(DataFolder + QStringLiteral("Libraries")))
        TryCopyFile(source + QStringLiteral("resource.dvr"), library);
    // The starter description library, only into a Libraries folder that holds no description library: the
    // lower grid would otherwise prefer it to a library of the user's own.
    const QString libraries = DataFolder + QStringLiteral("Libraries/");
    if (FileExists(source + QStringLiteral("estimate.dvl")) &&
        QDir(libraries).entryList({QStringLiteral("*.dvl")}, QDir::Files).isEmpty() &&
        QDir().mkpath(libraries))
        TryCopyFile(source + QStringLiteral("estimate.dvl"), libraries + QStringLiteral("estimate.dvl"));
    CopyShippedTemplates();
    // An existing Fonts folder is never refreshed; a failed copy is passed over.
    if (!DirectoryExists(DataFolder + QStringLiteral("Fonts")))
        CopyFolderTree(source + QStringLiteral("Fonts"), DataFolder + QStringLiteral("Fonts"),
                       QStringLiteral("*.*"));
}

bool CopyShippedTemplates() {
    // Only into a Templates folder that holds none: a template there is the user's own, and one of the
    // shipped ones renamed or changed is never brought back.
    const QStringList dvt = {QStringLiteral("*.dvt")};
    const QString source = ProgramFolder() + QStringLiteral("/Templates/");
    const QString templates = DataFolder + QStringLiteral("Templates/");
    const QStringList shipped = QDir(source).entryList(dvt, QDir::Files);
    if (!shipped.isEmpty() && QDir(templates).entryList(dvt, QDir::Files).isEmpty() &&
        QDir().mkpath(templates))
        for (const QString& name : shipped)
            TryCopyFile(source + name, templates + name);
    return !QDir(templates).entryList(dvt, QDir::Files).isEmpty();
}

QString StandardTemplatePath() {
    return DataFolder + QStringLiteral("Templates/Standard A4.dvt");
}

QString ShippedStandardTemplatePath() {
    return ProgramFolder() + QStringLiteral("/Templates/Standard A4.dvt");
}

QString DictionaryFile(const QString& folder) {
    const QString name = QStringLiteral("dictionary.txt");
    if (folder.isEmpty()) return QString();
    if (FileExists(folder + name)) return folder + name;
    // Name filters match without regard to case.
    const QStringList found = QDir(folder).entryList({name}, QDir::Files, QDir::Name);
    return found.isEmpty() ? QString() : folder + found.first();
}

bool CopyFolderTree(const QString& source, const QString& target, const QString& pattern) {
    const QDir from(source);
    if (!from.exists()) return false;
    // Folders whose name begins with "." are left out (hidden ones, here).
    const QStringList folders =
        from.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    if (!QDir().mkdir(target)) return false;
    // "*.*" names every file, as it does on the platform the pattern comes from.
    const QString filter = pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern;
    for (const QString& name : from.entryList({filter}, QDir::Files, QDir::Name))
        if (TryCopyFile(from.filePath(name), target + QLatin1Char('/') + name) != 0) return false;
    for (const QString& name : folders)
        if (!CopyFolderTree(from.filePath(name), target + QLatin1Char('/') + name, pattern)) return false;
    return true;
}

bool WriteVersionFile() {
    QFile file(ConfigFolder + QStringLiteral("ver.dat"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray text = QByteArray::number(VersionNumber);
    return file.write(text) == text.size();
}

void FixItemUnits() {
    if (!ConfigConnection) return;
    for (const char* unit : {"Item", "item", "itm"})
        ConfigConnection->Execute(
            QStringLiteral("UPDATE tblUnits SET Dims = 0 WHERE Units = '%1'").arg(QLatin1String(unit)));
}

void SetDefaultFolders() {
    for (const settings::Key& folder : {settings::keys::DefBills, settings::keys::DefDlibs,
                                        settings::keys::DefReslibs, settings::keys::DefTemplates})
        SaveSetting(folder, DataFolder + QString::fromLatin1(folder.defaultValue));
}

void ResetWindowPositions() {
    for (const char* form :
         {"frmSort", "frmAndOn", "frmDimensions", "frmReportPrint2", "frmResAnalysis", "frmSideCast"}) {
        SaveSetting(QString::fromLatin1(form), QStringLiteral("Left"), QStringLiteral("500"));
        SaveSetting(QString::fromLatin1(form), QStringLiteral("Top"), QStringLiteral("500"));
    }
}
