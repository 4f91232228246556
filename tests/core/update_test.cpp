/*
 * Runs the update check from start to finish against a small web server inside the test process. A
 * typical test points the updateurl setting at a page, calls CheckForUpdate or a function beneath
 * it, and compares the result, the updatever setting, the boxes shown and the file left in
 * ConfigFolder. The fixture fixes the running version at 116000, so a page offering 116100 counts
 * as newer. Server and client share one thread, so a request is answered only while the download
 * lets events run. The last test puts shell scripts in the updater's place.
 */
#include "startup_support.h"

#include "core/Form2.h"
#include "core/Inet.h"
#include "core/UpdateCheck.h"
#include "platform/ui/ScriptedAnswers.h"

#include "TestSupport.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <gtest/gtest.h>

using namespace startuptest;

namespace {

// A web server on 127.0.0.1 that answers every request with one page, or never answers at all.
class PageServer : public QObject {
public:
    QByteArray body;
    int status = 200;
    // The request is still read and counted, but the socket stays open without an answer, so only
    // the client's own timeout ends the wait.
    bool silent = false;
    std::function<void()> onRequest; // runs when a request has arrived, before the answer
    // Raised before onRequest runs, so the callback already sees 1 during the first request.
    int requests = 0;

    explicit PageServer(QByteArray page = {}) : body(std::move(page)) {
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Serve(socket); });
        });
        // Port 0 lets the system pick a free port, which Address() reads back.
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
    }

    QString Address(const QString& name = "dunvary.html") const {
        return QString("http://127.0.0.1:%1/files/%2").arg(server_.serverPort()).arg(name);
    }

private:
    // A request may arrive in pieces, each with its own readyRead. They are gathered per socket
    // until the blank line that ends the headers, and only then is the request counted and
    // answered.
    void Serve(QTcpSocket* socket) {
        QByteArray& request = pending_[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n")) return;
        ++requests;
        if (onRequest) onRequest();
        if (silent) return;
        socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // Closes only after the bytes still waiting have been sent, so the answer is not cut off.
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> pending_;
};

// A port on which nothing listens.
QString DeadAddress() {
    // Listening for a moment yields a port that was free just now; once closed, a connection to it
    // is refused.
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    return QString("http://127.0.0.1:%1/dunvary.html").arg(port);
}

// The number is part of the text, so a test expecting this box must serve a page whose first item
// is 116100.
const char* const kAnnounce =
    "There is an update available to version 116100. Please run the Dunvary updater to get the latest.";
const char* const kContract = "You will need have a support contract to upgrade.";
const char* const kTransferError =
    "An error has occured in the file transfer or write.  Please try again later.";

class UpdateCheckTest : public ::testing::Test {
protected:
    testsupport::TempDir tmp;
    CleanState clean{tmp.file("settings")};
    Inet inet;
    int savedVersion = VersionNumber;

    void SetUp() override {
        // The trailing slash matters, as the tests append file names directly.
        ConfigFolder = tmp.file("Config") + "/";
        QDir().mkpath(ConfigFolder);
        VersionNumber = 116000;
    }
    void TearDown() override { VersionNumber = savedVersion; }
};

TEST_F(UpdateCheckTest, NewerReleaseIsAnnouncedOnceUntilTheSettingIsReset) {
    PageServer server("116100,x\r\n<html>release notes</html>");
    SaveSetting("Defaults", "updateurl", server.Address());
    {
        ui::ScriptedAnswers s;
        s.Expect(kAnnounce, ui::vbOK).Expect(kContract, ui::vbOK);
        EXPECT_EQ(CheckForUpdate(inet), -1);
        ASSERT_EQ(s.Log().size(), 2);
        EXPECT_EQ(s.Log()[0].prompt, kAnnounce);
        EXPECT_EQ(s.Log()[0].buttons, ui::vbInformation + ui::vbOKOnly);
        EXPECT_EQ(s.Log()[0].title, "Dunvary");
    }
    EXPECT_EQ(GetSetting("Defaults", "updatever"), "116100");
    EXPECT_EQ(ReadFile(ConfigFolder + "dunvary.html"), server.body);

    EXPECT_EQ(CheckForUpdate(inet), 0); // silent: no box expected
    // The page was fetched the second time too: the stored updatever silences the announcement,
    // not a skipped download.
    EXPECT_EQ(server.requests, 2);

    SaveSetting("Defaults", "updatever", "0"); // what the command that checks on request does first
    ui::ScriptedAnswers s;
    s.Expect(kAnnounce, ui::vbOK).Expect(kContract, ui::vbOK);
    EXPECT_EQ(CheckForUpdate(inet), -1);
}

TEST_F(UpdateCheckTest, PagesThatAnnounceNothing) {
    struct Case {
        QByteArray page;
        int running;
        const char* stored;
    };
    const Case cases[] = {
        {"116000,x", 116000, "0"},    // the running version
        {"115900", 116000, "0"},      // an older one
        {"116100,x", 116001, "0"},    // a build with a revision never announces
        {"116100", 116000, "116100"}, // announced before
        {"<html><body>Sign in to the network</body></html>", 116000, "0"}, // a portal's page
        {"", 116000, "0"},
    };
    PageServer server;
    SaveSetting("Defaults", "updateurl", server.Address());
    for (const Case& c : cases) {
        server.body = c.page;
        VersionNumber = c.running;
        SaveSetting("Defaults", "updatever", c.stored);
        EXPECT_EQ(CheckForUpdate(inet), 0) << c.page.toStdString();
        // A page that announces nothing must leave the stored number alone, or a later real
        // release could be taken for one already announced.
        EXPECT_EQ(GetSetting("Defaults", "updatever"), c.stored) << c.page.toStdString();
    }
}

TEST_F(UpdateCheckTest, FirstItemOfThePage) {
    struct Case {
        QByteArray page;
        const char* item;
    };
    // The item ends at the first comma or line break outside quotes, and blanks and quotes around
    // it are dropped: "  116100 ,x" gives 116100, while a quoted 11,6 keeps its comma.
    const Case cases[] = {
        {"116100,x,y", "116100"},
        {"  116100 ,x", "116100"},
        {"\"116100\",x", "116100"},
        {"116100\r\n2,3", "116100"},
        {"\t116100\n", "116100"},
        {"\"11,6\"", "11,6"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirstItem(c.page), c.item) << c.page.toStdString();

    PageServer server("\"116100\",\"x\"");
    SaveSetting("Defaults", "updateurl", server.Address());
    ui::ScriptedAnswers s;
    s.Expect(kAnnounce, ui::vbOK).Expect(kContract, ui::vbOK);
    EXPECT_EQ(CheckForUpdate(inet), -1);
}

TEST_F(UpdateCheckTest, FailedTransfersShowTheOneMessageAndLeaveTheOldPage) {
    // An older page already in place shows whether a failed transfer removes or overwrites it.
    WriteFile(ConfigFolder + "dunvary.html", "115000");
    PageServer missing("<html>404</html>");
    missing.status = 404;
    PageServer silent;
    silent.silent = true;
    inet.SetRequestTimeout(300);
    // In order: connection refused, an error status with a body, no answer at all, no scheme or
    // host, and an address ending in a slash, which names no file.
    const QString addresses[] = {DeadAddress(), missing.Address(), silent.Address(), "dunvary.html",
                                 missing.Address("")};
    for (const QString& address : addresses) {
        SaveSetting("Defaults", "updateurl", address);
        ui::ScriptedAnswers s;
        s.Expect(kTransferError, ui::vbOK);
        EXPECT_EQ(CheckForUpdate(inet), 0) << address.toStdString();
        ASSERT_EQ(s.Log().size(), 1) << address.toStdString();
        EXPECT_EQ(s.Log()[0].buttons, ui::vbInformation + ui::vbOKOnly);
        // The same control serves the next address, and a control still busy would do nothing and
        // show nothing.
        EXPECT_FALSE(inet.StillExecuting());
    }
    EXPECT_EQ(ReadFile(ConfigFolder + "dunvary.html"), "115000");
}

TEST_F(UpdateCheckTest, DownloadReplacesTheWholeFileAndABusyControlDoesNothing) {
    WriteFile(ConfigFolder + "dunvary.html", "116100,a much longer page than the next one");
    // One byte against a long old page: writing over the start without truncating would leave the
    // old tail behind.
    PageServer server("1");
    // Starts at a value that differs from the expected 0, so the check below also proves that the
    // inner call ran.
    int nested = 1;
    server.onRequest = [&] {
        // Runs while the outer download still waits for its answer. The test on the count keeps
        // the callback from calling again on later requests.
        if (server.requests == 1) nested = DownloadUrlToFolder(inet, server.Address(), ConfigFolder);
    };
    EXPECT_EQ(DownloadUrlToFolder(inet, server.Address(), ConfigFolder), -1);
    EXPECT_EQ(nested, 0) << "asked while the control was busy: nothing done, nothing shown";
    EXPECT_EQ(server.requests, 1);
    EXPECT_EQ(ReadFile(ConfigFolder + "dunvary.html"), "1");

    // The local name comes from the last part of the address.
    EXPECT_EQ(DownloadUrlToFolder(inet, server.Address("notes.txt"), ConfigFolder), -1);
    EXPECT_EQ(ReadFile(ConfigFolder + "notes.txt"), "1");
}

TEST_F(UpdateCheckTest, WithoutAnAddressNothingIsFetchedOrShown) {
    DeleteSetting("Defaults", "updateurl");
    EXPECT_TRUE(VersionPageAddress().isEmpty());
    Inet inet;
    EXPECT_EQ(CheckForUpdate(inet), 0);  // no message box: an unexpected one fails the test
}

TEST_F(UpdateCheckTest, ReleaseNotesGoToTheGivenFile) {
    PageServer server("Version 11.61\nFixes.\n");
    Form2 form;
    EXPECT_EQ(form.Command1->text(), "Download File");
    // Takes the full target path, where DownloadUrlToFolder takes a folder and finds the name
    // itself.
    EXPECT_TRUE(form.DownloadFile(server.Address("releasenotes.txt"), ConfigFolder + "releasenotes.txt"));
    EXPECT_EQ(ReadFile(ConfigFolder + "releasenotes.txt"), server.body);
    EXPECT_FALSE(form.DownloadFile(DeadAddress(), ConfigFolder + "other.txt"));
    EXPECT_FALSE(QFile::exists(ConfigFolder + "other.txt"));
}

// The script runs as a separate process, so its marker may appear some time after the start. Polls
// every 20 ms for about 10 seconds, then looks once more.
bool WaitForFile(const QString& path) {
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(path) && t.elapsed() < 10000)
        QThread::msleep(20);
    return QFile::exists(path);
}

// The script only creates the marker file, so the marker that exists tells which script ran.
void WriteScript(const QString& path, const QString& marker) {
    WriteFile(path, ("#!/bin/sh\ntouch '" + marker + "'\n").toUtf8());
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
}

TEST_F(UpdateCheckTest, UpdaterStartsOnlyFromTheProgramFolder) {
    CatchEnd catchEnd;
    const QString prog = tmp.file("prog");
    const QString onPath = tmp.file("bin");
    QDir().mkpath(prog);
    QDir().mkpath(onPath);
    SetProgramFolder(prog);
    WriteScript(onPath + "/dunvaryupdater", tmp.file("from-path"));
    const QByteArray savedPath = qgetenv("PATH");
    // The decoy's folder comes first, so a lookup by bare name would find it.
    qputenv("PATH", onPath.toUtf8() + ":" + savedPath);

    QString why;
    EXPECT_EQ(RunUpdater(&why), 53) << "none in the program folder; the one on the search path is not used";
    EXPECT_EQ(why, "File not found");

    WriteScript(prog + "/dunvaryupdater", tmp.file("from-program-folder"));
    // A successful start ends the program, which reaches the test as this exception instead of a
    // return value.
    EXPECT_THROW(RunUpdater(), ProgramEnded);
    EXPECT_TRUE(WaitForFile(tmp.file("from-program-folder")));
    EXPECT_FALSE(QFile::exists(tmp.file("from-path")));
    qputenv("PATH", savedPath);
}

} // namespace
