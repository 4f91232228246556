/*
 * Fetches a page whose address comes from a setting, writes it to disk and compares the number at
 * its start with VersionNumber. CheckForUpdate drives this: it downloads into ConfigFolder, reads
 * the file back and has FirstItem cut out the version text. VersionNumber and ConfigFolder must
 * therefore be filled before it is called. RunUpdater takes no part in the check; it starts a
 * separate program from ProgramFolder and ends this one.
 */
#include "core/UpdateCheck.h"

#include "core/Inet.h"
#include "core/Startup.h"
#include "core/mdlGlobal.h"
#include "platform/os/Os.h"
#include "platform/os/WriteTarget.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace {

const QString kPageName = QStringLiteral("dunvary.html");

} // namespace

QString VersionPageAddress() {
    return Setting(settings::keys::UpdateUrl);
}

qint16 DownloadUrlToFolder(Inet& control, const QString& address, const QString& folder) {
    if (control.StillExecuting()) return 0;
    bool ok = false;
    const QByteArray bytes = control.OpenURL(address, &ok);
    const QString name = address.mid(address.lastIndexOf(QLatin1Char('/')) + 1);
    // Without a slash, lastIndexOf gives -1 and the name becomes the whole address, so that case
    // is refused here. An address ending in a slash leaves the name empty and fails the next test.
    if (ok && !address.contains(QLatin1Char('/'))) ok = false;
    if (ok && !name.isEmpty() && os::WriteWholeFile(QDir(folder).filePath(name), bytes)) return -1;
    ui::MsgBox(QStringLiteral("An error has occured in the file transfer or write.  Please try again later."),
               ui::vbInformation + ui::vbOKOnly, os::AppTitle());
    return 0;
}

QString FirstItem(const QByteArray& page) {
    QString text = QString::fromLatin1(page);
    const qsizetype lineEnd = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (lineEnd >= 0) text.truncate(lineEnd);
    qsizetype start = 0;
    while (start < text.size() && (text[start] == QLatin1Char(' ') || text[start] == QLatin1Char('\t')))
        ++start;
    text = text.mid(start);
    if (text.startsWith(QLatin1Char('"'))) {
        const qsizetype close = text.indexOf(QLatin1Char('"'), 1);
        // The second argument is a length: in "12" with its quotes the closing quote is at 3, so 2
        // characters are taken. A comma inside quotes is kept, and without a closing quote the
        // rest of the line counts.
        return close < 0 ? text.mid(1) : text.mid(1, close - 1);
    }
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0) text.truncate(comma);
    return text.trimmed();
}

qint16 CheckForUpdate(Inet& control) {
    if (VersionPageAddress().isEmpty()) return 0;
    if (DownloadUrlToFolder(control, VersionPageAddress(), ConfigFolder) == 0) return 0;
    QFile file(QDir(ConfigFolder).filePath(kPageName));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QString item = FirstItem(file.read(4096));
    file.close();

    // Compared as text with the item last announced, so the same release is not reported at each
    // check.
    if (item == Setting(settings::keys::UpdateVer)) return 0;
    int err = 0;
    const qint32 newest = vb::CLng(item, &err);
    // A page that does not start with a number (a portal's sign-in page, a server's error page) is no news
    // of a release.
    if (err != 0) return 0;
    // Only a version whose decimal text ends in 00 gets the announcement: 1200 does, 1203 does
    // not.
    const bool releaseBuild = QString::number(VersionNumber).endsWith(QStringLiteral("00"));
    if (newest <= VersionNumber || !releaseBuild) return 0;

    ui::MsgBox(QStringLiteral("There is an update available to version ") + item +
                   QStringLiteral(". Please run the Dunvary updater to get the latest."),
               ui::vbInformation + ui::vbOKOnly, QStringLiteral("Dunvary"));
    SaveSetting(settings::keys::UpdateVer, item);
    ui::MsgBox(QStringLiteral("You will need have a support contract to upgrade. Please contact your Dunvary "
                              "supplier to renew or take out a contract."),
               ui::vbInformation + ui::vbOKOnly, QStringLiteral("Dunvary"));
    return -1;
}

QString UpdaterPath() {
    return QDir(ProgramFolder()).filePath(QStringLiteral("dunvaryupdater"));
}

int RunUpdater(QString* description) {
    constexpr int kFileNotFound = 53;
    constexpr int kCannotStart = 5;
    // Started by its full path, so no program of that name elsewhere on the search path can stand in.
    const QString path = UpdaterPath();
    if (!QFileInfo(path).isFile()) {
        if (description) *description = QStringLiteral("File not found");
        return kFileNotFound;
    }
    // Started detached, so that the updater keeps running after EndProgram has ended this process.
    if (!QProcess::startDetached(path, {}, ProgramFolder())) {
        if (description) *description = QStringLiteral("Invalid procedure call or argument");
        return kCannotStart;
    }
    EndProgram();
}
