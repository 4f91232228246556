/*
 * Tells the user about failures, ends the program, copies files, makes folders, and reads and
 * writes the per-user settings. The message functions first test for a shortage of memory, which
 * gets its own wording and never leads to the quit question. On a Yes, the two that ask go through
 * EndProgram, which does not return. The file helpers show nothing themselves: TryCopyFile answers
 * with a number, TryMakeDir through LastErrorText. The settings functions pass each call on to the
 * settings store under os::AppTitle().
 */
#include "core/mdlGlobal.h"

#include "core/ErrorReporting.h"
#include "db/OutOfMemory.h"
#include "platform/jet/Jet.h"
#include "platform/os/Os.h"
#include "platform/prompt/Prompt.h"
#include "platform/settings/Settings.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbValues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdlib>

// ---- Error reporting ----

void ReportError(int number, const QString& descriptionArg, const QString& procedureArg,
                 const QString& moduleArg, const QString& context, int lineNumber) {
    // Callers pass the globals cleared below (LastErrorText above all): keep copies first.
    const QString description = descriptionArg, procedure = procedureArg, module = moduleArg;
    LastErrorText.clear();
    LastErrorModule.clear();
    LastErrorProcedure.clear();
    // The three texts are already empty here, so a call with number 0 serves just to clear them.
    if (number == 0) return;
    // A shortage of memory is no fault to quit over: the command ends on it, said in words.
    if (IsOutOfMemory(number, description)) {
        SayOutOfMemory(description);
        return;
    }
    const QString message = "An Error occured. " + description + " Error number " + QString::number(number) +
                            " in procedure " + procedure + " in module " + module + ". " + context +
                            " At line number: " + QString::number(lineNumber) + " Do you want to Quit?";
    // Any answer but Yes returns to the caller, which must be able to carry on after the failed
    // step.
    if (ui::MsgBox(message, ui::vbCritical + ui::vbYesNo, os::AppTitle()) == ui::vbYes) EndProgram();
}

// Unlike ReportError it leaves the LastError texts alone and has no early return for number 0, so
// call it only after a real failure.
void ClassErrorQuestion(int number, const QString& description, const QString& procedure,
                        const QString& module) {
    if (IsOutOfMemory(number, description)) {
        SayOutOfMemory(description);
        return;
    }
    // The description and "Error number" run together, as the program has always shown them.
    const QString message = "An Error occured. " + description + "Error number " + QString::number(number) +
                            " in procedure " + procedure + " in module " + module + ". Do you want to Quit?";
    if (ui::MsgBox(message, ui::vbCritical + ui::vbYesNo, os::AppTitle()) == ui::vbYes) EndProgram();
}

void ShowErrBox(int number, const QString& description) {
    if (IsOutOfMemory(number, description)) {
        SayOutOfMemory(description);
        return;
    }
    ui::MsgBox(description + " (" + QString::number(number) + ")", ui::vbCritical + ui::vbOKOnly);
}

void ShowErrBox(const jet::Error& error) {
    ShowErrBox(error.number, error.description);
}

void AddErrorLine(const QString& message, const QString& source) {
    const QString line = message + " " + source;
    // Stored before the window is looked up, so the line is kept even when no window is installed.
    globals_detail::errorLines.append(line);
    if (ErrorListWindow* list = Service<ErrorListWindow>::Get()) list->ShowErrorLine(line);
}

// Hands out the live list, not a copy: a later AddErrorLine or ClearErrorLines changes what the
// holder of the reference sees.
const QStringList& ErrorLines() {
    return globals_detail::errorLines;
}
void ClearErrorLines() {
    globals_detail::errorLines.clear();
}

void EndProgram(int exitCode) {
    // An installed ending may leave by its own way, such as an exception; if it returns, _Exit
    // still stops the process, without running static destructors or atexit handlers.
    if (ProgramEnding* ending = Service<ProgramEnding>::Get()) ending->End(exitCode);
    std::_Exit(exitCode);
}

// ---- File, folder and form helpers ----

int TryCopyFile(const QString& source, const QString& target) {
    constexpr int kFileNotFound = 53;
    constexpr int kPathNotFound = 76;
    // A missing source, or one that is a folder, gives 53 and a missing target folder 76; every
    // later failure gives jet::kErrFileAccess.
    if (!QFileInfo(source).isFile()) return kFileNotFound;
    const QFileInfo targetInfo(target);
    if (!targetInfo.absoluteDir().exists()) return kPathNotFound;
    if (targetInfo.isDir()) return jet::kErrFileAccess;
    // The copy is written beside the target and renamed over it, so a failed copy leaves the old target
    // whole.
    QTemporaryFile temp(targetInfo.absoluteFilePath() + QStringLiteral(".XXXXXX"));
    QFile in(source);
    if (!temp.open() || !in.open(QIODevice::ReadOnly)) return jet::kErrFileAccess;
    // Copies in pieces of at most 1 << 20 = 1,048,576 bytes, so a large file is never held whole
    // in memory.
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) return jet::kErrFileAccess;
        if (temp.write(chunk) != chunk.size()) return jet::kErrFileAccess;
    }
    // Forces buffered bytes out while a failed write can still be reported and the old target is
    // untouched.
    if (!temp.flush()) return jet::kErrFileAccess;
    // QTemporaryFile creates its file for the owner alone; without this the copy would keep those
    // narrow permissions.
    temp.setPermissions(QFile(source).permissions());
    temp.close();
    if (!QFile::rename(temp.fileName(), targetInfo.absoluteFilePath())) {
        // QFile::rename does not replace an existing file.
        if (::rename(QFile::encodeName(temp.fileName()).constData(),
                     QFile::encodeName(targetInfo.absoluteFilePath()).constData()) != 0)
            return jet::kErrFileAccess;
    }
    // Until this point each early return lets the destructor delete the temporary file; after the
    // rename nothing is left under that name.
    temp.setAutoRemove(false);
    return 0;
}

void TryMakeDir(const QString& folder) {
    QString path = folder;
    // With a trailing slash, "/a/b/" would give "/a/b" as its own parent and fail the parent test
    // below. The size test keeps the root "/" whole.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QFileInfo info(path);
    // An existing folder counts as a failure too. Success leaves LastErrorText as it was, so a
    // caller that tests it must empty it first.
    if (info.exists()) {
        LastErrorText = QStringLiteral("Path/File access error");
        return;
    }
    if (!info.absoluteDir().exists()) {
        LastErrorText = QStringLiteral("Path not found");
        return;
    }
    if (!QDir().mkdir(path)) LastErrorText = QStringLiteral("Path/File access error");
}

bool DirectoryExists(const QString& folder) {
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

QString GetWindowsFolder() {
    QString folder = WindowsFolder;
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}

QString ReadRegistryValue(const QString&, const QString&) {
    return QString();
}

// ---- The per-user settings store ----

QString GetSetting(const QString& section, const QString& key, const QString& defaultValue) {
    return settings::GetSetting(os::AppTitle(), section, key, defaultValue);
}

QString Setting(const settings::Key& key) {
    return settings::Read(os::AppTitle(), key, DataFolder);
}

double SettingNumber(const settings::Key& key) {
    // Checked in debug builds only; text without a leading number reads as 0.
    Q_ASSERT(key.type == settings::Type::Number);
    return LeadingNumber(Setting(key));
}

bool SettingFlag(const settings::Key& key) {
    Q_ASSERT(key.type == settings::Type::Flag);
    return vb::IsTrue(Setting(key));
}

void SaveSetting(const settings::Key& key, const QString& value) {
    settings::Save(os::AppTitle(), key, value);
}

void SaveSetting(const QString& section, const QString& key, const QString& value) {
    settings::SaveSetting(os::AppTitle(), section, key, value);
}

void DeleteSetting(const QString& section, const QString& key) {
    settings::DeleteSetting(os::AppTitle(), section, key);
}
