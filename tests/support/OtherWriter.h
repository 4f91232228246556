#pragma once
// Another program writing a database file, as the engine's own shell does it: it begins a write transaction,
// makes a table with a row in it and waits, holding the engine's locks, until Commit.

#include <QProcess>
#include <QString>

namespace testsupport {

class OtherWriter {
public:
    explicit OtherWriter(const QString& path) {
        shell_.start(QStringLiteral("sqlite3"), {path});
        shell_.write("BEGIN IMMEDIATE;\nCREATE TABLE other_writer (x TEXT);\n"
                     "INSERT INTO other_writer VALUES ('kept');\nSELECT 'held';\n");
        while (!out_.contains("held") && shell_.waitForReadyRead(10000))
            out_ += shell_.readAllStandardOutput();
    }
    ~OtherWriter() {
        if (shell_.state() == QProcess::NotRunning) return;
        shell_.kill();
        shell_.waitForFinished(10000);
    }
    OtherWriter(const OtherWriter&) = delete;
    OtherWriter& operator=(const OtherWriter&) = delete;

    // Whether the transaction is open with its row written.
    bool Held() const { return out_.contains("held"); }
    // Commits and ends the shell; true when the commit went through.
    bool Commit() {
        shell_.write("COMMIT;\n");
        shell_.closeWriteChannel();
        return shell_.waitForFinished(10000) && shell_.exitCode() == 0 &&
               shell_.readAllStandardError().isEmpty();
    }

private:
    QProcess shell_;
    QByteArray out_;
};

} // namespace testsupport
