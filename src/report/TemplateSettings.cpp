// The page settings of a printer template: filled from its name/value table, written back in one pass.

#include "calc/Lib1.h"
#include "core/mdlGlobal.h"
#include "db/FileReplace.h"
#include "platform/jet/Transaction.h"
#include "report/PaperRoom.h"
#include "report/TemplateEditor.h"

#include "platform/vb/Vb.h"
#include "platform/vb/VbValues.h"

namespace {

// The boxes that must hold a number: control, key read, key written, value written when not a number,
// message shown when not a number. Filling reads them in this order.
struct NumberBox {
    const char* control;
    const char* readKey;
    const char* writeKey;
    const char* message;
};
const NumberBox kNumberBoxes[] = {
    {"txtBottomMargin", "BottomMargin", "bottommargin", "Invalid value entered. Bottom Margin"},
    {"txtTopMargin", "TopMargin", "topmargin", "Invalid value entered. Top Margin"},
    {"txtX1", "x1", "X1", "Invalid value entered. X1"},
    {"txtX2", "x2", "X2", "Invalid value entered. X2"},
    {"txtY1", "y1", "Y1", "Invalid value entered. Y1"},
    {"txtY2", "y2", "Y2", "Invalid value entered. Y2"},
    {"txtCol2Width", "col2width", "col2width", "Invalid value entered. Col2 Width"},
};

bool IsNumberBox(const QString& control) {
    for (const NumberBox& b : kNumberBoxes)
        if (control == QLatin1String(b.control)) return true;
    return false;
}

// Text settings read as text ("2 of" stays "2 of"); `blank`: written with one blank after the text.
struct TextBox {
    const char* control;
    const char* key;
    bool blank;
};
const TextBox kTextBoxes[] = {{"txtPictureName", "picturename", true},
                              {"txtCollection", "collection", false},
                              {"txtPage1", "page1", true},
                              {"txtPage2", "page2", true}};

// The page-number array's columns 1 to 6: key read, key written, default.
struct PageColumn {
    const char* control;
    const char* readKey;
    const char* writeKey;
    const char* fallback;
};
const PageColumn kPageColumns[] = {{"grdPage.Font", "PageFontName", "PageFontName", "Arial"},
                                   {"grdPage.Size", "PageFontSize", "PageFontSize", "10"},
                                   {"grdPage.X", "Pagex", "pagex", "5"},
                                   {"grdPage.Y", "Pagey", "pagey", "27"},
                                   {"grdPage.Bold", "PageBold", "PageBold", "0"},
                                   {"grdPage.Italics", "PageItalics", "PageItalics", "0"}};

// The Excel boxes with their keys and defaults (the page height's default depends on the orientation).
struct ExcelBox {
    const char* control;
    const char* key;
    double fallback;
};
const ExcelBox kExcelBoxes[] = {
    {"txtTop", "txttop", 1.5},
    {"txtRight", "txtright", 0.5},
    {"txtBottom", "txtbottom", 0.5},
    {"txtLeft", "txtleft", 0.5},
    {"txtHeader", "txtheader", 1},
    {"txtFooter", "txtfooter", 1},
    {"txtWidthCol(0)", "txtwidthcol0", 8},
    {"txtWidthCol(1)", "txtwidthcol1", 49},
    {"txtWidthCol(2)", "txtwidthcol2", 5},
    {"txtWidthCol(3)", "txtwidthcol3", 5},
    {"txtWidthCol(4)", "txtwidthcol4", 9},
    {"txtWidthCol(5)", "txtwidthcol5", 11},
    {"txtDefLineHeight", "txtdeflineheight", 15},
};

// Written in this order after "Landscape".
const char* const kExcelWriteOrder[] = {
    "txtTop",         "txtBottom",      "txtRight",       "txtLeft",         "txtHeader",
    "txtFooter",      "txtPageHeight",  "txtWidthCol(0)", "txtWidthCol(1)",  "txtWidthCol(2)",
    "txtWidthCol(3)", "txtWidthCol(4)", "txtWidthCol(5)", "txtDefLineHeight"};

QString ShownText(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return {};
    if (value.typeId() == QMetaType::Double) return vb::CStr(value.toDouble());
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value.toString();
}

// A centimetre setting as its box shows it: the number the run reads, in the user's form; a stored text the
// run refuses as it stands, so that it is seen and not taken for another number.
QString ShownCentimetres(const QVariant& stored) {
    const std::optional<double> cm = TemplateCentimetres(stored);
    if (!cm || stored.toString().trimmed().isEmpty()) return ShownText(stored);
    return vb::CStr(*cm);
}

} // namespace

QString InvalidValueMessage(const QString& control, const QString& text) {
    for (const NumberBox& box : kNumberBoxes) {
        if (control != QLatin1String(box.control)) continue;
        // Read as the report run reads the setting, so that what is taken here prints.
        if (!text.trimmed().isEmpty() && TemplateCentimetres(text)) return {};
        const QString why = NotCentimetresText(text);
        const QString message = QString::fromLatin1(box.message);
        return why == NotCentimetresText(QString()) ? message : message + ": \"" + text + "\" " + why;
    }
    return {};
}

TemplateSettings::TemplateSettings() : xPage(std::make_shared<grid::XArrayDB>(1, 1, 1, 6)) {
    for (const NumberBox& b : kNumberBoxes)
        Accepted[b.control] = Text[b.control];
    for (const TextBox& b : kTextBoxes)
        Text[b.control];
    for (const ExcelBox& b : kExcelBoxes)
        Text[b.control];
    Text["txtPageHeight"];
}

void TemplateSettings::Fill(const jet::RecordsetPtr& general) {
    for (const NumberBox& b : kNumberBoxes)
        Accepted[b.control] = Text[b.control] =
            ShownCentimetres(GetInfoValue(general, b.readKey, QVariant(), QStringLiteral("string")));
    for (const TextBox& b : kTextBoxes)
        Text[b.control] = ShownText(GetInfoValue(general, b.key, QVariant(), QStringLiteral("string")));
    for (int c = 0; c < 6; ++c)
        xPage->SetValue(1, c + 1, GetInfoValue(general, kPageColumns[c].readKey, kPageColumns[c].fallback));
    for (const ExcelBox& b : kExcelBoxes)
        Text[b.control] = ShownText(GetInfoValue(general, b.key, b.fallback));
    const QVariant position = GetInfoValue(general, "xlincrement", 1);
    bool ok = false;
    const double p = position.toDouble(&ok);
    XlIncrement = ok && (p == 0 || p == 1) ? int(p) : 1;
    // Read as the report run reads it: a template without the setting prints portrait.
    Landscape = vb::IsTrue(GetInfoValue(general, "Landscape", 0));
    Text["txtPageHeight"] = ShownText(GetInfoValue(general, "txtpageheight", Landscape ? 385 : 770));
}

int TemplateSettings::Save(const jet::RecordsetPtr& general, QString* errorText) const {
    if (!general || !general->IsOpen()) {
        if (errorText) *errorText = QStringLiteral("Object variable or With block variable not set");
        return 91;
    }
    // A figure the user never typed is never saved in place of one refused.
    if (const auto refused = Refused()) {
        if (errorText)
            *errorText = "The settings of the template " + general->ActiveConnection()->Path() +
                         " were not saved: " + refused->second;
        return 13;
    }
    // Every write updates or adds its key, all in one transaction: the first that fails (a full disk) stops
    // the save and takes back the writes before it.
    jet::Transaction transaction(general->ActiveConnection());
    int failed = transaction.BeginResult();
    const auto write = [&](const QString& name, const QVariant& value) {
        if (failed == 0) failed = SetInfoValue(general, name, value);
    };
    const auto text = [this](const char* control) { return Text.at(control); };
    // A stored setting that is no number, left as it is, stays stored: the report run names it.
    const auto numberBox = [&](const char* control) {
        for (const NumberBox& b : kNumberBoxes)
            if (qstrcmp(b.control, control) == 0 && InvalidValueMessage(control, text(control)).isEmpty())
                write(b.writeKey, *TemplateCentimetres(text(control)));
    };
    for (const char* c :
         {"txtX1", "txtY1", "txtX2", "txtY2", "txtTopMargin", "txtBottomMargin", "txtCol2Width"})
        numberBox(c);
    for (const TextBox& b : kTextBoxes)
        write(b.key, b.blank ? text(b.control) + u' ' : text(b.control));
    for (int c = 0; c < 6; ++c) {
        const QVariant v = xPage->Value(1, c + 1);
        write(kPageColumns[c].writeKey, c == 0 ? QVariant(ShownText(v)) : v);
    }
    write("Landscape", Landscape ? QStringLiteral("True") : QStringLiteral("False"));
    for (const char* c : kExcelWriteOrder) {
        for (const ExcelBox& b : kExcelBoxes)
            if (qstrcmp(b.control, c) == 0) write(b.key, text(c));
        if (qstrcmp(c, "txtPageHeight") == 0) write("txtpageheight", text(c));
    }
    write("xlincrement", XlIncrement);
    if (failed == 0) failed = transaction.Commit();
    if (failed != 0 && errorText) {
        const jet::ConnectionPtr con = general->ActiveConnection();
        const jet::Error why =
            general->LastError().description.isEmpty() ? con->LastError() : general->LastError();
        *errorText =
            "The settings of the template " + con->Path() + " were not saved: " + WriteFailureReason(why);
    }
    if (failed != 0) {
        transaction.Rollback();
        general->Requery(); // the rows as stored again, without the writes taken back
    }
    return failed;
}

QList<std::pair<QString, QString>> TemplateSettings::Shown() const {
    QList<std::pair<QString, QString>> shown;
    for (const char* c :
         {"txtX1", "txtY1", "txtX2", "txtY2", "txtTopMargin", "txtBottomMargin", "txtCol2Width"})
        shown.append({c, Text.at(c)});
    for (const TextBox& b : kTextBoxes)
        shown.append({b.control, Text.at(b.control)});
    for (int c = 0; c < 6; ++c)
        shown.append({kPageColumns[c].control, ShownText(xPage->Value(1, c + 1))});
    shown.append({QStringLiteral("optPortrait"), QString::fromLatin1(Landscape ? "0" : "1")});
    shown.append({QStringLiteral("optLandscape"), QString::fromLatin1(Landscape ? "1" : "0")});
    for (const ExcelBox& b : kExcelBoxes) {
        if (qstrcmp(b.control, "txtWidthCol(0)") == 0)
            shown.append({"txtPageHeight", Text.at("txtPageHeight")});
        shown.append({b.control, Text.at(b.control)});
    }
    shown.append({"cboXlincrement", QString::number(XlIncrement + 1)});
    return shown;
}

QString TemplateSettings::Enter(const QString& control, const QString& value) {
    if (control == QLatin1String("optLandscape") || control == QLatin1String("optPortrait")) {
        const bool on = value != QLatin1String("0");
        Landscape = (control == QLatin1String("optLandscape")) == on;
        return {};
    }
    if (control == QLatin1String("cboXlincrement")) {
        if (value != QLatin1String("1") && value != QLatin1String("2"))
            return QStringLiteral("not in the list: ") + value;
        XlIncrement = value.toInt() - 1;
        return {};
    }
    for (int c = 0; c < 6; ++c)
        if (control == QLatin1String(kPageColumns[c].control)) {
            xPage->SetValue(1, c + 1, value);
            return {};
        }
    const auto it = Text.find(control);
    if (it == Text.end()) return QStringLiteral("unknown control");
    it->second = value;
    return Leave(control);
}

QString TemplateSettings::Leave(const QString& control) {
    if (!IsNumberBox(control)) return {};
    const QString& text = Text.at(control);
    const QString message = InvalidValueMessage(control, text);
    if (message.isEmpty() || text == Accepted.at(control)) {
        Accepted[control] = text;
        return {};
    }
    const QString before = Accepted.at(control);
    return message + ". The box keeps it until it is corrected; Esc in the box puts back " +
           (before.isEmpty() ? QStringLiteral("the empty box") : u'"' + before + u'"') + '.';
}

std::optional<std::pair<QString, QString>> TemplateSettings::Refused() const {
    for (const NumberBox& b : kNumberBoxes) {
        const QString control = QString::fromLatin1(b.control);
        if (Text.at(control) == Accepted.at(control)) continue;
        if (const QString message = InvalidValueMessage(control, Text.at(control)); !message.isEmpty())
            return std::pair{control, message};
    }
    return std::nullopt;
}

QString TemplateSettings::GiveUp(const QString& control) {
    if (!IsNumberBox(control)) return Text.at(control);
    return Text[control] = Accepted.at(control);
}
