// The spell check without its window: the sound code, the words the walk tests, and a whole run over a
// project answered from standard input.

#include "DvTool.h"
#include "DvToolSupport.h"
#include "bill/BillOpen.h"
#include "core/mdlGlobal.h"
#include "tools/SpellCheck.h"

#include <QFileInfo>
#include <cstdio>

namespace {

// Messages printed to `out` as they stand.
class MessagePrinter : public ui::Prompter {
public:
    explicit MessagePrinter(QTextStream& out) : out_(out), previous_(ui::SetPrompter(this)) {}
    ~MessagePrinter() override { ui::SetPrompter(previous_); }
    MessagePrinter(const MessagePrinter&) = delete;
    MessagePrinter& operator=(const MessagePrinter&) = delete;

    int MsgBox(const QString& prompt, int buttons, const QString&) override {
        out_ << prompt << "\n";
        return ui::SafeAnswer(buttons);
    }
    std::optional<QString> InputBox(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> FileDialog(const ui::FileRequest&) override { return {}; }
    std::optional<ui::FontChoice> FontDialog(const ui::FontChoice&, const QString&) override { return {}; }

private:
    QTextStream& out_;
    ui::Prompter* previous_;
};

// The suggestions as the driver prints them: the best first, then the others in the list's order.
QString Suggestions(const SpellSession& s) {
    QStringList words;
    if (s.BestIndex >= 0) words << s.List1[s.BestIndex];
    for (int i = 0; i < s.List1.size(); ++i)
        if (i != s.BestIndex) words << s.List1[i];
    return words.join(QLatin1Char('|'));
}

// Presses the button one answer line names; false for a line that names none.
bool Answer(SpellSession& s, const QString& line) {
    const QString answer = line.trimmed();
    if (answer == QLatin1String("skip"))
        s.Skip();
    else if (answer == QLatin1String("ignore"))
        s.Ignore();
    else if (answer == QLatin1String("add"))
        s.Add();
    else if (answer == QLatin1String("cancel"))
        s.Cancel();
    else if (answer.startsWith(QLatin1String("change "))) {
        s.SetWordBox(answer.mid(7));
        s.Change();
    } else
        return false;
    return true;
}

} // namespace

DV_COMMAND(soundex, "soundex WORD", "prints the four-character sound code of WORD") {
    if (args.size() != 1) {
        err << "usage: dvtool soundex WORD\n";
        return 2;
    }
    out << SoundEx(args[0]) << "\n";
    return 0;
}

DV_COMMAND(spell_words, "spell-words TEXT",
           "prints, one a line and as written, the words of TEXT that the spell check's walk tests") {
    if (args.size() != 1) {
        err << "usage: dvtool spell-words TEXT\n";
        return 2;
    }
    // With an empty index every word tested is flagged, so each stop of the walk is one tested word.
    SpellSession session;
    session.Text1 = args[0];
    session.SpellCheck();
    while (!session.blnDone) {
        out << session.txtWord << "\n";
        session.Skip();
    }
    return 0;
}

DV_COMMAND(
    spell, "spell FILE DICTIONARY < ANSWERS",
    "runs the spell check over the bill of the project FILE with the word list DICTIONARY: for each "
    "word flagged prints CODE<TAB>WORD<TAB>SUGGESTIONS (\"|\"-separated, the best first) and reads one "
    "answer line from standard input: skip, ignore, add, change WORD or cancel (the end of the input "
    "cancels); then prints the closing message") {
    if (args.size() != 2) {
        err << "usage: dvtool spell FILE DICTIONARY < ANSWERS\n";
        return 2;
    }
    HeadlessBillOpen bill;
    const QString path = QFileInfo(args[0]).absoluteFilePath();
    if (bill.Connect(path) != 0) {
        err << args[0] << ": " << LastErrorText << "\n";
        return 1;
    }
    MessagePrinter messages(out);
    QTextStream in(stdin);
    SpellSession session;
    session.ID = path;
    session.DictionaryPath = args[1];
    int status = 0;
    session.WaitForUser = [&] {
        const jet::RecordsetPtr item = bill.cData();
        out << item->Value(QStringLiteral("Primary Code")).toString() << "\t" << session.txtWord << "\t"
            << Suggestions(session) << "\n";
        out.flush();
        const QString line = in.readLine();
        if (line.isNull()) {
            session.Cancel();
        } else if (!Answer(session, line)) {
            err << "unknown answer: " << line << "\n";
            status = 2;
            session.Cancel();
        }
    };
    session.InitSpell();
    bill.Close();
    return status;
}
