// Find and replace over a project without the window: the Find button pressed, Replace and Replace All on the
// bill, and the whole-word test.

#include "DvTool.h"
#include "DvToolSupport.h"
#include "bill/BillOpen.h"
#include "core/mdlGlobal.h"
#include "tools/FindReplace.h"

#include <QFileInfo>

namespace {

// The project FILE as the current bill for the length of one command.
class BillForFind {
public:
    // Connects the bill and makes it the global current one. On failure the global is left as it
    // was and the reason goes to err.
    bool Open(const QString& path, QTextStream& err) {
        if (bill_.Connect(QFileInfo(path).absoluteFilePath()) != 0) {
            err << path << ": " << LastErrorText << "\n";
            return false;
        }
        // The commands hand FindSession no connection, so the current bill is made known through
        // this global.
        BillConnection = bill_.conData();
        return true;
    }
    // Runs on every return path of a command. The global reference is dropped before the bill is
    // closed. The commands declare their session after this object, so the session is destroyed
    // first, while the bill is still open.
    ~BillForFind() {
        BillConnection.reset();
        bill_.Close();
    }
    HeadlessBillOpen& Bill() { return bill_; }

private:
    HeadlessBillOpen bill_;
};

// "any", "start" or "whole" as the Match list shows it; empty for anything else.
QString MatchMode(const QString& word) {
    // The comparison is case-sensitive, so "Any" is no mode. Both commands turn the empty answer
    // into a usage error.
    if (word == QLatin1String("any")) return QString::fromLatin1(kMatchAny);
    if (word == QLatin1String("start")) return QString::fromLatin1(kMatchStart);
    if (word == QLatin1String("whole")) return QString::fromLatin1(kMatchWhole);
    return QString();
}

// Takes the optional word `word` from the front of `tail`; true when it was there.
bool TakeFlag(QStringList& tail, const char* word) {
    // Looks at the front word alone, so flags must come in the order the caller asks for them. For
    // find, the tail "code whole" loses code, and whole is then read as N and rejected.
    if (tail.isEmpty() || tail.first() != QLatin1String(word)) return false;
    tail.removeFirst();
    return true;
}

} // namespace

DV_COMMAND(
    find, "find FILE MODE TEXT [whole] [code] [N]",
    "presses the Find page's Find N times (default 1) on the bill of the project FILE, MODE any, start "
    "or whole, with whole words and the search by primary code when given; questions are answered No. "
    "Prints per press CODE<TAB>POSITION of the item found, or \"not found\"") {
    // mid() accepts a list that is too short; the count is tested below, before rest[1] is read.
    const QStringList rest = args.mid(0, 3);
    QStringList tail = args.mid(3);
    const bool whole = TakeFlag(tail, "whole");
    const bool code = TakeFlag(tail, "code");
    int presses = 1;
    if (!tail.isEmpty()) {
        bool ok = false;
        presses = tail.takeFirst().toInt(&ok);
        if (!ok || presses < 1) {
            err << "N must be a whole number above 0\n";
            return 2;
        }
    }
    if (rest.size() != 3 || !tail.isEmpty() || MatchMode(rest[1]).isEmpty()) {
        err << "usage: dvtool find FILE any|start|whole TEXT [whole] [code] [N]\n";
        return 2;
    }
    dvtool::EchoPrompter prompter(err);
    BillForFind bill;
    if (!bill.Open(rest[0], err)) return 1;
    // One session serves all the presses, so whatever it keeps from one press is there for the
    // next. A press that finds nothing does not end the loop: N presses print N lines.
    FindSession session;
    session.blnWholeWord = whole;
    const FindSession::Inputs in{
        MatchMode(rest[1]), code ? QStringLiteral("[Primary Code]") : QStringLiteral("Description"), rest[2]};
    for (int i = 0; i < presses; ++i) {
        if (session.FindClick(in))
            out << session.FoundCode << "\t" << session.FoundPosition << "\n";
        else
            out << "not found\n";
    }
    return 0;
}

DV_COMMAND(replace, "replace FILE FIND WITH [whole] [all] [MODE]",
           "presses Replace (or Replace All) on the Replace page over the bill of the project FILE, MODE any "
           "(default), start or whole, with whole words when given; questions are answered No. Prints each "
           "item changed as CODE<TAB>DESCRIPTION") {
    const QStringList rest = args.mid(0, 3);
    QStringList tail = args.mid(3);
    const bool whole = TakeFlag(tail, "whole");
    const bool all = TakeFlag(tail, "all");
    // What is left after the flags is the mode, and no word means any. Directly after WITH,
    // "whole" is taken as the whole-words flag; the mode whole needs a flag before it, as in
    // "whole whole" or "all whole".
    const QString mode = tail.isEmpty() ? QString::fromLatin1(kMatchAny) : MatchMode(tail.takeFirst());
    if (rest.size() != 3 || !tail.isEmpty() || mode.isEmpty()) {
        err << "usage: dvtool replace FILE FIND WITH [whole] [all] [any|start|whole]\n";
        return 2;
    }
    dvtool::EchoPrompter prompter(err);
    BillForFind bill;
    if (!bill.Open(rest[0], err)) return 1;
    FindSession session;
    session.blnWholeWord = whole;
    // Replacing works on the Description; unlike find, there is no choice of the code column.
    const FindSession::Inputs in{mode, QStringLiteral("Description"), rest[1]};
    if (all)
        session.ReplaceAllClick(in, rest[2]);
    else
        session.ReplaceClick(in, rest[2]);
    // Each changed item is read back from the file by its ID, so the printed text is the stored
    // one. An ID whose row cannot be read or no longer exists is passed over without a message.
    for (qint32 id : session.ChangedIds) {
        const jet::RecordsetPtr rows = jet::Recordset::Create();
        if (rows->Open(QStringLiteral("SELECT [Primary Code], Description FROM tblMainData WHERE ItemID = ?"),
                       {id}, bill.Bill().conData(), true) != 0 ||
            rows->Eof())
            continue;
        out << rows->Value(0).toString() << "\t" << rows->Value(1).toString() << "\n";
    }
    return 0;
}

DV_COMMAND(
    wholeword, "wholeword TEXT WORD",
    "prints the whole-word test of WORD in TEXT: the 1-based position of the first whole word equal to "
    "it, or 0") {
    if (args.size() != 2) {
        err << "usage: dvtool wholeword TEXT WORD\n";
        return 2;
    }
    // Needs no project: the test works on the two texts alone.
    out << WholeWordInRecord(args[0], args[1]) << "\n";
    return 0;
}
