// Rows brought into a dimension sheet from elsewhere, without the windows: And On from another item, a
// constant filled down a column, and the steel table's factors.
#include "CommandHelpers.h"
#include "DimsSession.h"
#include "DvTool.h"

#include "measure/AndOn.h"
#include "measure/Constants.h"
#include "measure/SteelLibrary.h"
#include "platform/ui/Ui.h"

#include <QMap>

using dimsdriver::Cell;
using dimsdriver::DimsSession;
using dimsdriver::Line;

namespace {

using cmdhelp::Usage;

// Answers each Yes/No question by a part of its text (No when none matches) and prints every message as
// "asked TEXT", with " -> Yes" or " -> No" for a question.
class QuestionPrompter : public ui::Prompter {
public:
    // `answers` maps a piece of a question's text to its reply, true for Yes.
    QuestionPrompter(QTextStream& out, QMap<QString, bool> answers)
        : out_(out), answers_(std::move(answers)), previous_(ui::SetPrompter(this)) {}
    ~QuestionPrompter() override { ui::SetPrompter(previous_); }
    QuestionPrompter(const QuestionPrompter&) = delete;
    QuestionPrompter& operator=(const QuestionPrompter&) = delete;

    int MsgBox(const QString& prompt, int buttons, const QString&) override {
        if ((buttons & 7) != ui::vbYesNo && (buttons & 7) != ui::vbYesNoCancel) {
            out_ << "asked " << prompt << "\n";
            return ui::vbOK;
        }
        bool yes = false;
        // The match is case-sensitive, and the whole map is walked in key order, so when several
        // pieces occur in one prompt the last key decides. A question that no piece matches keeps
        // No.
        for (auto it = answers_.cbegin(); it != answers_.cend(); ++it)
            if (prompt.contains(it.key())) yes = it.value();
        out_ << "asked " << prompt << (yes ? " -> Yes" : " -> No") << "\n";
        // A Yes/No/Cancel box also gets only Yes or No, never Cancel.
        return yes ? ui::vbYes : ui::vbNo;
    }
    std::optional<QString> InputBox(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> FileDialog(const ui::FileRequest&) override { return {}; }
    std::optional<ui::FontChoice> FontDialog(const ui::FontChoice&, const QString&) override { return {}; }

private:
    QTextStream& out_;
    QMap<QString, bool> answers_;
    ui::Prompter* previous_;
};

// True when there is a current row to read: the recordset exists, is open and stands neither
// before the first row nor past the last.
bool OnRow(const jet::RecordsetPtr& rs) {
    return rs && rs->IsOpen() && !rs->Eof() && !rs->Bof();
}

// The field a column caption of the dimension windows names: "Times In" is TimesIn.
QString FieldOf(const QString& column) {
    // Both spellings need this case of their own, since upper-casing would give "TIMESIN", which
    // is not the field's name. Other captions are just upper-cased: "b" gives "B", and an unknown
    // "d" gives "D", left for the caller to refuse.
    if (column.compare(QLatin1String("Times In"), Qt::CaseInsensitive) == 0 ||
        column.compare(QLatin1String("TimesIn"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("TimesIn");
    return column.toUpper();
}

// Accepts a, b, c or n in either case. For any other text it returns false and leaves `*from`
// untouched, so the default stays.
bool ParseFrom(const QString& text, AndOnFrom* from) {
    const QString t = text.toUpper();
    if (t == "A")
        *from = AndOnFrom::A;
    else if (t == "B")
        *from = AndOnFrom::B;
    else if (t == "C")
        *from = AndOnFrom::C;
    else if (t == "N")
        *from = AndOnFrom::None;
    else
        return false;
    return true;
}

// The item of a Primary Code in the bill, found in a clone so that the bill's current row stays.
AndOnItem FindItem(DimsSession& s, const QString& code) {
    AndOnItem item;
    // "-" and a code that is not found both return an untouched item. The caller tells them apart
    // by looking at the argument again.
    if (code == QLatin1String("-")) return item;
    const jet::RecordsetPtr rs = s.Bill().cData()->Clone();
    if (!rs->FindValue(QStringLiteral("Primary Code"), code) || rs->Eof()) return item;
    item.itemId = rs->Value(QStringLiteral("ItemID")).toInt();
    item.code = code;
    item.units = rs->Value(QStringLiteral("Units")).toString();
    return item;
}

} // namespace

// Parses the choices, opens the sheet on TARGET, runs And On as the window would, then prints the
// target and the links left on the source's rows. The database is not opened until the whole
// command line has been accepted.
DV_COMMAND(
    andon,
    "andon FILE TARGET SOURCE [a=A|B|C|N] [b=...] [c=...] [timesin=1|0] [sign=1|0] [link=1|0] "
    "[delete=yes|no] [break=yes|no] [current=ORDERNO]",
    "And On from item SOURCE (\"-\": none picked) into item TARGET with the window's choices (defaults "
    "a=A b=B c=C timesin=1 sign=0 link=0, No to both questions), the dimension window on the target's "
    "first row or on ORDERNO; prints the messages, the target's rows as dims and \"source\" OrderNo "
    "LinkType LinkCode per source row") {
    const char* usage = "andon FILE TARGET SOURCE [a=..] [b=..] [c=..] [timesin=1|0] [sign=1|0] [link=1|0] "
                        "[delete=yes|no] [break=yes|no] [current=ORDERNO]";
    if (args.size() < 3) return Usage(err, usage);
    AndOnChoice choice;
    QMap<QString, bool> answers;
    // -1 means that no row was named; with any negative value the sheet stays on the row where
    // Arrive put it.
    double current = -1;
    for (const QString& a : args.mid(3)) {
        const QString key = a.section('=', 0, 0), value = a.section('=', 1);
        bool ok = true;
        // The letter is also the index into choice.to: 'a' - 'a' = 0, 'b' gives 1 and 'c' gives 2.
        // So "b=C" sets to[1] to AndOnFrom::C.
        if (key == "a" || key == "b" || key == "c")
            ok = ParseFrom(value, &choice.to[key.at(0).unicode() - 'a']);
        else if (key == "timesin" || key == "sign" || key == "link") {
            // Only "1" and "0" pass. The flag is assigned before `ok` is tested, which does no
            // harm because a bad value ends the command below.
            ok = value == "1" || value == "0";
            (key == "timesin" ? choice.timesIn
             : key == "sign"  ? choice.changeSign
                              : choice.link) = value == "1";
        } else if (key == "delete" || key == "break") {
            ok = value == "yes" || value == "no";
            // The keys are pieces of the program's own questions. If the wording there changes,
            // they no longer match and the question is answered No without notice.
            answers[key == "delete" ? QStringLiteral("Delete existing calculations?")
                                    : QStringLiteral("already linked")] = value == "yes";
        } else if (key == "current")
            current = value.toDouble(&ok);
        else
            ok = false;
        if (!ok) return Usage(err, usage);
    }
    DimsSession s(out, false);
    if (!s.Open(args[0], args[1], err)) return 1;
    // Built after the session is open, so it answers the questions from here on, not those of the
    // opening. Being declared after `s`, it is destroyed first and puts back the prompter it found
    // while the session still exists.
    QuestionPrompter prompter(out, answers);
    s.Arrive();
    DimensionSheet& sheet = s.Sheet();
    if (current >= 0 && !s.FindRow(current)) {
        err << "no row " << current << "\n";
        return 1;
    }
    const jet::RecordsetPtr cData = s.Bill().cData();
    // ItemID and Units come from the bill's current row, so nothing between opening the session
    // and this line may move the bill off TARGET.
    const AndOnItem target{cData->Value(QStringLiteral("ItemID")).toInt(), args[1],
                           cData->Value(QStringLiteral("Units")).toString()};
    const AndOnItem source = FindItem(s, args[2]);
    // Only a real code that was not found is an error; "-" goes on with an empty source. The test
    // relies on itemId being 0 in an item that was never filled.
    if (args[2] != "-" && source.itemId == 0) {
        err << "no item " << args[2] << "\n";
        return 1;
    }
    DimsChanged = true; // as the dimension window marks it when it opens the And On window
    AndOn(sheet, s.Bill().conData()).Run(target, source, choice);
    // Reads the rows again after the run, so that the sheet printed next shows what is now stored.
    sheet.LoadData();
    s.LeaveAndPrint(out);
    // With "-" there is no source item, so no "source" lines are printed.
    if (source.itemId != 0) {
        jet::RecordsetPtr rows;
        OpenRecordset(
            rows, s.Bill().conData(),
            QStringLiteral("SELECT OrderNo, LinkType, LinkCode FROM tblCalculations WHERE ItemID = ") +
                QString::number(source.itemId) + QStringLiteral(" ORDER BY OrderNo"),
            true);
        // The null test covers a recordset that could not be opened: the loop then prints nothing.
        for (; rows && !rows->Eof(); rows->MoveNext())
            out << Line(QStringLiteral("source"), {rows->Value(0), rows->Value(1), rows->Value(2)}) << "\n";
    }
    s.Close();
    return 0;
}

// Finds the start row in the sheet and leaves the fill to AddConstant, which works from the
// sheet's current row. FindRow must therefore come directly before it.
DV_COMMAND(
    constant, "constant FILE CODE ORDERNO COLUMN VALUE [yes|no]",
    "Add Constant: VALUE into COLUMN (\"Times In\", \"A\", \"B\" or \"C\") of the row of that OrderNo and "
    "every row after it, answering the question; prints as dims") {
    const char* usage = "constant FILE CODE ORDERNO COLUMN VALUE [yes|no]";
    // The sixth argument may be left out, which counts as No, but if given it must be exactly
    // "yes" or "no".
    if (args.size() < 5 || args.size() > 6 || (args.size() == 6 && args[5] != "yes" && args[5] != "no"))
        return Usage(err, usage);
    const QString field = FieldOf(args[3]);
    bool ok = false;
    const double orderNo = args[2].toDouble(&ok);
    // The list is compared with case, which works because FieldOf has already turned "times in"
    // into "TimesIn" and "a" into "A".
    if (!ok || !QStringList{"TimesIn", "A", "B", "C"}.contains(field)) return Usage(err, usage);
    DimsSession s(out, args.size() == 6 && args[5] == "yes");
    if (!s.Open(args[0], args[1], err)) return 1;
    s.Arrive();
    if (!s.FindRow(orderNo)) {
        err << "no row " << args[2] << "\n";
        return 1;
    }
    AddConstant(s.Sheet(), field, args[4]);
    s.LeaveAndPrint(out);
    s.Close();
    return 0;
}

DV_COMMAND(
    steel_list, "steel-list CONFIGFOLDER",
    "opens the steel table of CONFIGFOLDER as the steel window does (a backup into CONFIGFOLDER/Backups/); "
    "prints PrimaryCode, Description and Factor per row in list order") {
    if (args.size() != 1) return Usage(err, "steel-list CONFIGFOLDER");
    // Declared before the library, so it outlives it and any message of the opening lands in
    // `out`. Yes/No questions get No.
    dvtool::AnsweringPrompter prompter(out, false);
    // Set before Open because the backup goes under DataFolder. The ending slash is needed where
    // file names are appended to it.
    DataFolder = QFileInfo(args[0]).absoluteFilePath() + "/";
    SteelLibrary library;
    // A table that does not open is a result to compare, not a failed command: the exit code is 0,
    // and the output holds whatever messages were shown.
    if (!library.Open(args[0])) return 0;
    const jet::RecordsetPtr rs = library.rsSteel;
    for (; !rs->Eof(); rs->MoveNext())
        out << Line(QStringLiteral("steel"),
                    {rs->Value(QStringLiteral("PrimaryCode")), rs->Value(QStringLiteral("Description")),
                     rs->Value(QStringLiteral("Factor"))})
            << "\n";
    return 0;
}

// Arrives on the sheet and finds the target row before the steel table is opened, so a wrong
// ORDERNO ends the command before any backup is made.
DV_COMMAND(
    steel_andon, "steel-andon FILE CODE ORDERNO STEELCODE CONFIGFOLDER",
    "the steel window's set-up on CONFIGFOLDER's steel table (its backup in FILE's folder + Backups/), "
    "then And On of the steel row STEELCODE into the row of that OrderNo; prints as dims") {
    const char* usage = "steel-andon FILE CODE ORDERNO STEELCODE CONFIGFOLDER";
    if (args.size() != 5) return Usage(err, usage);
    bool ok = false;
    const double orderNo = args[2].toDouble(&ok);
    if (!ok) return Usage(err, usage);
    DimsSession s(out, false);
    if (!s.Open(args[0], args[1], err)) return 1;
    s.Arrive();
    if (!s.FindRow(orderNo)) {
        err << "no row " << args[2] << "\n";
        return 1;
    }
    SteelLibrary library;
    // When the table does not open, the And On is skipped, but the sheet is still left and printed
    // and the command returns 0.
    if (library.Open(args[4])) {
        const jet::RecordsetPtr rs = library.rsSteel;
        // The found row stays current in rsSteel, and its Factor and Description are read from
        // there just below.
        if (!rs->FindValue(QStringLiteral("PrimaryCode"), args[3]) || !OnRow(rs)) {
            err << "no steel row " << args[3] << "\n";
            return 1;
        }
        SteelAndOn(s.Sheet(), rs->Value(QStringLiteral("Factor")).toDouble(),
                   rs->Value(QStringLiteral("Description")));
    }
    s.LeaveAndPrint(out);
    s.Close();
    return 0;
}
