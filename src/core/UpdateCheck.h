#pragma once
// The update check: the maker's version page is fetched into the configuration folder as "dunvary.html"
// and its first item compared with VersionNumber; a newer release is announced once (the setting
// "Defaults"/"updatever" remembers the last one announced). The updater program installs it.

#include <QString>

class Inet;

// The version page's address: the setting "Defaults"/"updateurl" (an https address whose last name is
// "dunvary.html": the check reads back the file named after the end of the address). Empty until an
// installation sets it: the program then asks no server about updates.
QString VersionPageAddress();

// Fetches `address` and stores the bytes in `folder` under the address's last name (the text after its
// rightmost "/"). -1 when the file was written; 0 when the control was busy (nothing shown) or after the
// message "An error has occured in the file transfer or write.  Please try again later.".
qint16 DownloadUrlToFolder(Inet& control, const QString& address, const QString& folder);

// The version page's first item: the text before the first comma or the end of the first line, leading
// blanks skipped, double quotes around it removed.
QString FirstItem(const QByteArray& page);

// Downloads the version page and announces a newer version: -1 when it did, else 0. A first item that is
// not a number (a portal or error page) counts as no update; with no address set nothing is fetched.
qint16 CheckForUpdate(Inet& control);

// The updater program, looked for in the program's own folder only.
QString UpdaterPath();
// Starts the updater and ends the program at once. Returns only when the updater could not be started:
// 53 (file not found) when it is missing, 5 when it would not start; `description` says why.
int RunUpdater(QString* description = nullptr);
