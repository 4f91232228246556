#include "platform/excel/ExcelApp.h"

#include "platform/excel/WorkbookReader.h"
#include "platform/os/Os.h"
#include "platform/text/Pattern.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace excel {

namespace {
QString& Folder() {
    static QString folder;
    return folder;
}
OpenHandler& Handler() {
    static OpenHandler handler;
    return handler;
}
// Characters a file name cannot hold become "_".
QString SafeFileName(QString name) {
    for (QChar ch : QString("/\\:*?\"<>|"))
        name.replace(ch, '_');
    name = name.trimmed();
    return name.isEmpty() ? QString("Workbook") : name;
}
} // namespace

void SetWorkbooksFolder(const QString& folder) {
    Folder() = folder;
}
QString WorkbooksFolder() {
    return Folder();
}

OpenHandler SetOpenHandler(OpenHandler handler) {
    OpenHandler before = Handler();
    Handler() = std::move(handler);
    return before;
}

namespace {

// Gives a saved workbook the permissions of any file made now: the temporary file it was written to is the
// owner's alone, whatever the umask.
void TakeUsualPermissions(const QString& path) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(path).constData(), 0666 & ~mask);
}

// The work files of the saves that ended before they were done (a run killed): a save still going holds
// a lock on its own, which keeps it. Nothing else in the folder is touched.
void RemoveLeftoverWorkFiles(const QString& folder) {
    static const text::Pattern work(QStringLiteral("^\\.workbook-[A-Za-z0-9]{6}\\.xlsx$"));
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList({QStringLiteral(".workbook-*.xlsx")}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (!work.match(name).hasMatch()) continue;
        const QString path = dir.filePath(name);
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            QFile::remove(path);
        ::close(fd);
    }
}

} // namespace

QString ShowWorkbook(const Workbook& book, const QString& baseName, QString* error, QString* note) {
    const QString folder = WorkbooksFolder().isEmpty() ? QDir::tempPath() : WorkbooksFolder();
    auto fail = [&](const QString& path, const QString& why) {
        if (error) *error = "The workbook " + path + " could not be saved: " + why;
        return QString();
    };
    if (!QDir().mkpath(folder)) return fail(folder, "the folder cannot be made");
    RemoveLeftoverWorkFiles(folder);
    // The workbook is written under a hidden name and takes its own only when whole. The work file is locked
    // while it is written, so that another instance's clean-up leaves it alone.
    QTemporaryFile temp(folder + "/.workbook-XXXXXX.xlsx");
    if (!temp.open()) return fail(temp.fileTemplate(), temp.errorString());
    ::flock(temp.handle(), LOCK_EX | LOCK_NB);
    const QString stem = folder + "/" + SafeFileName(baseName);
    QString why;
    if (!book.SaveAs(temp.fileName(), &why, note)) return fail(stem + ".xlsx", why);
    // QFile::rename never replaces an existing file, so a name taken meanwhile is passed over; so is any
    // name that something holds (a pipe, a link), which is never written through.
    for (int n = 1; n < 10000; ++n) {
        const QString path = n == 1 ? stem + ".xlsx" : QString("%1 (%2).xlsx").arg(stem).arg(n);
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) continue;
        if (QFile::rename(temp.fileName(), path)) {
            temp.setAutoRemove(false);
            TakeUsualPermissions(path);
            const bool opened = Handler() ? Handler()(path) : os::OpenWithDesktop(path);
            if (!opened) {
                if (error)
                    *error =
                        "The workbook " + path + " was saved but could not be opened: no program opens it";
                return QString();
            }
            return path;
        }
    }
    return fail(stem + ".xlsx", "no free file name");
}

ExcelApp::~ExcelApp() {
    Quit();
}

Workbook* ExcelApp::AddWorkbook() {
    auto book = std::make_unique<Workbook>();
    book->AppendSheet("Sheet1");
    books_.push_back(std::move(book));
    added_.push_back(books_.back().get());
    return books_.back().get();
}

Workbook* ExcelApp::OpenWorkbook(const QString& path) {
    auto book = excel::OpenWorkbook(path, &lastError_);
    if (!book) return nullptr;
    books_.push_back(std::move(book));
    return books_.back().get();
}

Workbook* ExcelApp::GetWorkbook(int index) const {
    return index >= 1 && index <= WorkbookCount() ? books_[index - 1].get() : nullptr;
}

void ExcelApp::Close(Workbook* book) {
    std::erase(added_, book);
    std::erase_if(books_, [&](const auto& b) { return b.get() == book; });
}

Worksheet* ExcelApp::ActiveSheet() const {
    Workbook* book = ActiveWorkbook();
    return book ? book->ActiveSheet() : nullptr;
}

Range ExcelApp::Selection() const {
    Worksheet* sheet = ActiveSheet();
    if (!sheet) throw ExcelError(1004, "There is no active sheet");
    return Range(sheet, sheet->Selection());
}

bool ExcelApp::Quit() {
    bool ok = true;
    if (visible_) {
        for (Workbook* book : added_) {
            QString why, note;
            const QString path = ShowWorkbook(*book, reportName_, &why, &note);
            if (path.isEmpty()) {
                lastError_ = why;
                ok = false;
            } else if (!note.isEmpty()) {
                lastError_ = "The workbook " + path + " was saved. " + note;
                ok = false;
            }
        }
    }
    added_.clear();
    books_.clear();
    return ok;
}

} // namespace excel
