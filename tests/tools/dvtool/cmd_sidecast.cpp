// Side casts without their windows: the side-cast window's opening, lines typed and deleted, Update Bill, the
// side cast made from an item's total, and side casts put into dimension rows.
#include "CommandHelpers.h"
#include "DimsSession.h"
#include "DvTool.h"
#include "SideCastSession.h"

#include "measure/AndOnSidecast.h"
#include "measure/SideCasts.h"
#include "platform/ui/Ui.h"

using dimsdriver::Line;
using dimsdriver::PrintSideCasts;
using dimsdriver::Project;

namespace {

using cmdhelp::Usage;

// Answers input boxes with one text (nullopt: Cancel) and Yes/No questions with one answer; prints "asked".
class SideCastPrompter : public ui::Prompter {
public:
    // In force for the object's lifetime, so a block around it limits which calls it answers, as
    // in sidecast_from_dims.
    SideCastPrompter(QTextStream& out, bool yes, std::optional<QString> input = std::nullopt)
        : out_(out), yes_(yes), input_(std::move(input)), previous_(ui::SetPrompter(this)) {}
    ~SideCastPrompter() override { ui::SetPrompter(previous_); }
    SideCastPrompter(const SideCastPrompter&) = delete;
    SideCastPrompter& operator=(const SideCastPrompter&) = delete;

    int MsgBox(const QString& prompt, int buttons, const QString&) override {
        // Masks off the icon bits to leave the button set. Any set other than Yes/No is answered
        // with OK, also one that offers Cancel.
        const bool yesNo = (buttons & 7) == ui::vbYesNo;
        out_ << "asked " << prompt << (yesNo ? (yes_ ? " -> Yes" : " -> No") : "") << "\n";
        return yesNo ? (yes_ ? ui::vbYes : ui::vbNo) : ui::vbOK;
    }
    std::optional<QString> InputBox(const QString& prompt, const QString&, const QString&) override {
        out_ << "asked " << prompt << "\n";
        // The same text answers each input box; without one the empty optional stands for Cancel.
        return input_;
    }
    std::optional<QString> FileDialog(const ui::FileRequest&) override { return {}; }
    std::optional<ui::FontChoice> FontDialog(const ui::FontChoice&, const QString&) override { return {}; }

private:
    QTextStream& out_;
    bool yes_;
    std::optional<QString> input_;
    ui::Prompter* previous_;
};

// Chooses the side cast of that name; false when there is none.
bool ChooseByName(SideCasts& casts, const QString& name) {
    // The search starts from the first row, so the result does not depend on where an earlier step
    // left the cursor.
    casts.names->MoveFirst();
    // A failed search and a cursor past the last row both count as not found.
    if (!casts.names->FindValue(QStringLiteral("Description"), name) || casts.names->Eof()) return false;
    // Choose is passed no name, so the cursor must already stand on the side cast. Its own failure
    // reaches the caller as "none of that name" too.
    return casts.Choose();
}

} // namespace

DV_COMMAND(sidecast_open, "sidecast-open FILE",
           "the side-cast window's opening; prints \"sidecast\" ItemID Description Value per side cast in "
           "Description order, each followed by \"calc\" Calculation Result Notes per line") {
    if (args.size() != 1) return Usage(err, "sidecast-open FILE");
    // Made before the project is opened, so questions asked during opening are answered as well;
    // Yes/No ones get No.
    SideCastPrompter prompter(out, false);
    Project p;
    if (!p.Open(args[0], err)) return 1;
    SideCasts casts(p.Bill().conData());
    casts.Open();
    // Reads through the connection and not through casts, and runs whatever Open returned; the
    // commands that edit stop when Open fails.
    PrintSideCasts(out, p.Bill().conData());
    return 0;
}

DV_COMMAND(
    sidecast_calc, "sidecast-calc FILE NAME TEXT [LINE]",
    "side cast NAME chosen (typed on the new-row line when there is none of that name), a line added (or "
    "line LINE, 1-based, edited) and TEXT typed into Calculation; prints the messages and the side casts") {
    if (args.size() < 3 || args.size() > 4) return Usage(err, "sidecast-calc FILE NAME TEXT [LINE]");
    SideCastPrompter prompter(out, false);
    Project p;
    if (!p.Open(args[0], err)) return 1;
    SideCasts casts(p.Bill().conData());
    if (!casts.Open()) return 1;
    // A name not found is added as a new side cast, and the line steps below then work on it.
    if (!ChooseByName(casts, args[1])) casts.AddSideCast(args[1]);
    if (args.size() == 4) {
        bool ok = false;
        const int line = args[3].toInt(&ok);
        // The range is tested before the cursor moves, so an empty side cast refuses each line
        // number.
        if (!ok || line < 1 || line > casts.lines->RecordCount()) {
            err << "no line " << args[3] << "\n";
            return 1;
        }
        casts.lines->MoveFirst();
        casts.lines->Move(line - 1);
    } else {
        casts.AddLine();
    }
    // Takes only the text and so applies to the current line, which is why a line is found or
    // added first.
    casts.SetCalculation(args[2]);
    PrintSideCasts(out, p.Bill().conData());
    return 0;
}

DV_COMMAND(sidecast_delete, "sidecast-delete FILE NAME [LINE]",
           "the Delete key on side cast NAME or on its line LINE (1-based); prints the side casts") {
    if (args.size() < 2 || args.size() > 3) return Usage(err, "sidecast-delete FILE NAME [LINE]");
    SideCastPrompter prompter(out, false);
    Project p;
    if (!p.Open(args[0], err)) return 1;
    SideCasts casts(p.Bill().conData());
    // The name is looked up only after Open succeeded; either failure gives the same message.
    if (!casts.Open() || !ChooseByName(casts, args[1])) {
        err << "no side cast " << args[1] << "\n";
        return 1;
    }
    if (args.size() == 3) {
        bool ok = false;
        const int line = args[2].toInt(&ok);
        if (!ok || line < 1 || line > casts.lines->RecordCount()) {
            err << "no line " << args[2] << "\n";
            return 1;
        }
        casts.lines->MoveFirst();
        casts.lines->Move(line - 1);
        // Deletes the line the cursor was just moved to. Without LINE, the whole side cast picked
        // by ChooseByName goes instead.
        casts.DeleteLine();
    } else {
        casts.DeleteSideCast();
    }
    PrintSideCasts(out, p.Bill().conData());
    return 0;
}

DV_COMMAND(
    sidecast_from_dims, "sidecast-from-dims FILE CODE NAME",
    "the dimension window's Create Sidecast on item CODE, NAME typed (\"\" cancels); prints the messages "
    "and the side casts") {
    if (args.size() != 3) return Usage(err, "sidecast-from-dims FILE CODE NAME");
    dimsdriver::DimsSession s(out, false);
    if (!s.Open(args[0], args[1], err)) return 1;
    s.Arrive();
    {
        // Answers the name box with NAME; an empty NAME arrives as an empty text and not as
        // nullopt. The block ends its service before the listing and s.Close().
        SideCastPrompter prompter(out, false, args[2]);
        CreateSidecastFromDim(s.Sheet(), s.Bill().conData());
    }
    PrintSideCasts(out, s.Bill().conData());
    s.Close();
    return 0;
}

DV_COMMAND(
    sidecast_andon, "sidecast-andon FILE CODE ORDERNO COLUMN NAMES [link=1|0] [yes|no]",
    "the side casts NAMES (comma-separated, in selection order) put into COLUMN (\"Times In\", \"A\", \"B\", "
    "\"C\") from the row of that OrderNo on; prints as dims") {
    const char* usage = "sidecast-andon FILE CODE ORDERNO COLUMN NAMES [link=1|0] [yes|no]";
    if (args.size() < 5) return Usage(err, usage);
    bool link = true, yes = false, ok = false;
    // Options may come in any order, and the last of a kind wins: "yes no" answers No. Left out,
    // they mean linked and No.
    for (const QString& a : args.mid(5)) {
        if (a == "link=1" || a == "link=0")
            link = a == "link=1";
        else if (a == "yes" || a == "no")
            yes = a == "yes";
        else
            return Usage(err, usage);
    }
    const int column = DimGridColumnOf(args[3]);
    const double orderNo = args[2].toDouble(&ok);
    // The allowed columns form one run from kDimTimesIn to kDimC, so two comparisons cover them;
    // another column ends with the usage text.
    if (!ok || column < kDimTimesIn || column > kDimC) return Usage(err, usage);
    dimsdriver::DimsSession s(out, yes);
    if (!s.Open(args[0], args[1], err)) return 1;
    s.Arrive();
    QList<qint32> ids;
    // Splits at each comma without trimming: "A, B" looks for "A" and " B". A name that itself
    // holds a comma cannot be given.
    for (const QString& name : args[4].split(',')) {
        jet::RecordsetPtr rs = jet::Recordset::Create();
        // The name is bound to the placeholder, so a quote inside it needs no escaping. A query
        // that fails is reported like a missing name.
        if (rs->Open(QStringLiteral("SELECT ItemID FROM tblWasteNames WHERE Description = ?"), {name},
                     s.Bill().conData(), true) != 0 ||
            rs->Eof()) {
            err << "no side cast " << name << "\n";
            return 1;
        }
        // Collected in the order typed, which Run receives as the selection order. All names are
        // resolved before Run, so one unknown name stops the command with no side cast put in.
        ids << rs->Value(0).toInt();
    }
    // Puts the sheet on the starting row; Run is given only the ids, so this has to come first.
    if (!s.FindRow(orderNo)) {
        err << "no row " << args[2] << "\n";
        return 1;
    }
    AndOnSidecast andOn(s.Sheet(), s.Bill().conData());
    // column and link are inputs to Run and must be set before it.
    andOn.column = column;
    andOn.link = link;
    andOn.Run(ids);
    s.LeaveAndPrint(out);
    s.Close();
    return 0;
}

DV_COMMAND(
    update_bill, "update-bill FILE",
    "the side-cast window's Update Bill; prints the message and \"item\" code, Quantity, Actual Quantity "
    "per item") {
    if (args.size() != 1) return Usage(err, "update-bill FILE");
    SideCastPrompter prompter(out, false);
    Project p;
    if (!p.Open(args[0], err)) return 1;
    // Called on the class, so no SideCasts object has to be opened for it.
    SideCasts::UpdateBill(p.Bill());
    jet::RecordsetPtr items;
    // Queried after the update, so the quantities printed are those in the table and not values
    // held from before.
    OpenRecordset(
        items, p.Bill().conData(),
        QStringLiteral(
            "SELECT [Primary Code], Quantity, [Actual Quantity] FROM tblMainData ORDER BY [Primary Code]"),
        true);
    // A null recordset prints no item lines.
    for (; items && !items->Eof(); items->MoveNext())
        out << Line(QStringLiteral("item"), {items->Value(0), items->Value(1), items->Value(2)}) << "\n";
    return 0;
}
