/*
 * Lets the commands run the program's own code with nobody at the screen, and opens the databases
 * they work on. Each prompter installs itself through ui::SetPrompter when built and puts back the
 * one it found when destroyed, so they must be destroyed in the reverse order of their creation.
 * ConfigPath picks the file that OpenUnits and OpenConfig open on the shared ConfigConnection. The
 * openers report failure from the global LastErrorText, so it must be read before another database
 * call.
 */
#include "DvToolSupport.h"

#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/OutOfMemory.h"
#include "tools/Filter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

namespace dvtool {

EchoPrompter::EchoPrompter(QTextStream& err) : err_(err), previous_(ui::SetPrompter(this)) {}

EchoPrompter::~EchoPrompter() {
    ui::SetPrompter(previous_);
}

// Flushes at once so that the prompt is in the error stream even if the command goes no further.
// ui::SafeAnswer picks the reply from the buttons offered.
int EchoPrompter::MsgBox(const QString& prompt, int buttons, const QString&) {
    err_ << prompt << "\n";
    err_.flush();
    ++shown_;
    return ui::SafeAnswer(buttons);
}

std::optional<QString> EchoPrompter::InputBox(const QString& prompt, const QString&, const QString&) {
    err_ << prompt << "\n";
    ++shown_;
    return std::nullopt;
}

AnsweringPrompter::AnsweringPrompter(QTextStream& out, bool yes)
    : out_(out), yes_(yes), previous_(ui::SetPrompter(this)) {}

AnsweringPrompter::~AnsweringPrompter() {
    ui::SetPrompter(previous_);
}

int AnsweringPrompter::MsgBox(const QString& prompt, int buttons, const QString&) {
    // The low three bits of `buttons` hold the button set; icon and default-button flags sit above
    // them. In Visual Basic's numbering Yes/No with a question icon is 4 + 32 = 36, and 36 & 7 =
    // 4.
    const bool yesNo = (buttons & 7) == ui::vbYesNo;
    out_ << "asked " << prompt << (yesNo ? (yes_ ? " -> Yes" : " -> No") : "") << "\n";
    return yesNo ? (yes_ ? ui::vbYes : ui::vbNo) : ui::vbOK;
}

namespace {

// The seed the build puts beside dvtool, copied once a run into a folder of the run's own: a command that
// adds to the configuration (an import's new units) leaves the seed, and the tests that count from it, as
// built.
QString PrivateSeedCopy() {
    // A function-local static, so the copy is made at the first call and later calls get the same
    // path. The folder is deleted when the static is destroyed at exit.
    static const std::unique_ptr<QTemporaryDir> folder = [] {
        auto dir = std::make_unique<QTemporaryDir>();
        const QString copy = dir->filePath(QStringLiteral("config.dvc"));
        // QFile::copy carries the permissions over, so a read-only seed would give a copy that
        // cannot be written; the next line makes it writable. A failed copy is not reported here:
        // the callers find that the path is no file.
        if (dir->isValid() &&
            QFile::copy(QDir(QCoreApplication::applicationDirPath()).filePath("config.dvc"), copy))
            QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return dir;
    }();
    return folder->filePath(QStringLiteral("config.dvc"));
}

} // namespace

QString ConfigPath(const QString& given) {
    return given.isEmpty() ? PrivateSeedCopy() : given;
}

void OpenUnits() {
    const QString config = ConfigPath();
    // Silent on failure: without a seed, or when it does not open, UnitsRecordset is left as it
    // was.
    if (!QFileInfo(config).isFile() || OpenConnection(ConfigConnection, config, QString()) != 0) return;
    OpenRecordset(UnitsRecordset, ConfigConnection, QStringLiteral("SELECT * from tblUnits"), true);
}

namespace {

// The configuration opened as the program opens it. The build tree's shared one may be held for a moment by
// another test's driver (an open document is locked against a second opener): wait for it a while.
bool OpenConfigWaiting(const QFileInfo& fi) {
    // At most 100 tries with 100 ms between them, about 10 seconds plus the time the opens take.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (OpenConnection(ConfigConnection, fi.absoluteFilePath(), QString()) == 0) return true;
        // Only a lock is worth waiting for, and it is known by the words "in use" in the error
        // text. Other errors end the wait at once.
        if (!LastErrorText.contains(QLatin1String("in use"))) return false;
        QThread::msleep(100);
    }
    return false;
}

} // namespace

bool OpenConfig(const QString& given, QTextStream& err) {
    const QString config = ConfigPath(given);
    const QFileInfo fi(config);
    if (!fi.isFile() || !OpenConfigWaiting(fi)) {
        if (IsOutOfMemory(0, LastErrorText))
            err << OutOfMemoryText("opening the configuration database " + config) << "\n";
        else
            err << "cannot open the configuration database " << config << "\n";
        return false;
    }
    // Set only after a successful open. ConfigFolder ends in a slash: "/tmp/x/config.dvc" gives
    // "/tmp/x/" and "config.dvc".
    ConfigFolder = fi.absolutePath() + "/";
    ConfigDbName = fi.fileName();
    return true;
}

void SayNotOpened(const QString& path, QTextStream& err) {
    if (IsOutOfMemory(0, LastErrorText))
        err << OutOfMemoryText("opening " + path) << "\n";
    else
        err << "cannot open " << path << (LastErrorText.isEmpty() ? "" : ": ") << LastErrorText << "\n";
}

jet::ConnectionPtr OpenDocument(const QString& path, QTextStream& err) {
    jet::ConnectionPtr con;
    if (!QFileInfo(path).isFile() ||
        OpenConnection(con, QFileInfo(path).absoluteFilePath(), QString()) != 0) {
        SayNotOpened(path, err);
        return nullptr;
    }
    return con;
}

int PrintError(const CalcError& error, QTextStream& err) {
    err << error.number << " " << error.description << "\n";
    return 1;
}

MessagePrompter::MessagePrompter(QTextStream& out, const QString& prefix, bool yes)
    : out_(out), prefix_(prefix), yes_(yes), previous_(ui::SetPrompter(this)) {}

MessagePrompter::~MessagePrompter() {
    ui::SetPrompter(previous_);
}

int MessagePrompter::MsgBox(const QString& prompt, int buttons, const QString&) {
    out_ << prefix_ << prompt << "\n";
    // Unlike AnsweringPrompter, Yes/No/Cancel boxes count as questions here too; Cancel is never
    // the answer.
    const int kind = buttons & 7;
    if (kind == ui::vbYesNo || kind == ui::vbYesNoCancel) return yes_ ? ui::vbYes : ui::vbNo;
    return ui::vbOK;
}

PrintingPrompter::PrintingPrompter(QTextStream& out) : out_(out), previous_(ui::SetPrompter(this)) {}

PrintingPrompter::~PrintingPrompter() {
    ui::SetPrompter(previous_);
}

int PrintingPrompter::MsgBox(const QString& prompt, int buttons, const QString&) {
    const int kind = buttons & 7;
    if (kind == ui::vbYesNo || kind == ui::vbYesNoCancel) {
        out_ << "asked " << prompt << " -> No\n";
        return ui::vbNo;
    }
    out_ << "message " << prompt << "\n";
    return ui::vbOK;
}

int FilterBoxNamed(const QString& field) {
    // The position of a word is its box number, so the order must stay that of FilterBox:
    // "Location" gives 2, "level" gives 8.
    static const char* const names[kFilterBoxes] = {"code", "element",  "location", "group", "trade",
                                                    "bill", "supplier", "type",     "level"};
    int box = 0;
    while (box < kFilterBoxes && field.compare(QLatin1String(names[box]), Qt::CaseInsensitive) != 0)
        ++box;
    return box;
}

} // namespace dvtool
