#include "report/ReportOptions.h"

#include "core/Startup.h"
#include "core/mdlGlobal.h"
#include "platform/jet/FileInUse.h"
#include "platform/jet/Transaction.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <cmath>

namespace {

const QString kValue;                                 // read as a value: the leading number counts
const QString kStoredText = QStringLiteral("string"); // read as the stored text
const QString kRaw = QStringLiteral("Raw");           // the stored text too

const QStringList kChecks = {"chkIncludePrimaryCode",
                             "chkIncludeSectionInfo",
                             "chkSuppressColHeading",
                             "chkIncludePrices",
                             "chkPageTotals",
                             "chkItemRate",
                             "chkCollSumm1",
                             "chkCollSumm2",
                             "chkPrintRef",
                             "chkRate2",
                             "chkRate3",
                             "chkRate4",
                             "chkRate5",
                             "chkRate6"};
const QStringList kTexts = {"cboOutputOption",
                            "txtPrinterTemplate",
                            "txtReportHeading",
                            "txtFinalSummary",
                            "txtCollectionSummary",
                            "txtProjReference",
                            "cboRepStyle",
                            "txtUnderlineTextLevel",
                            "txtRepeatHeadingLevel",
                            "txtStartingPage",
                            "txtSectionText",
                            "txtHeaderLeft",
                            "txtHeaderCentre",
                            "txtHeaderRight",
                            "txtFooterLeft",
                            "txtFooterCentre",
                            "txtFooterRight",
                            "txtRate1",
                            "txtRate2",
                            "txtRate3",
                            "txtRate4",
                            "txtRate5",
                            "txtRate6"};

// A value as a text box shows it: whole numbers without decimals.
QString Shown(const QVariant& value) {
    if (value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        return d == std::floor(d) && std::abs(d) < 1e15 ? QString::number(qint64(d))
                                                        : QString::number(d, 'g', 15);
    }
    return value.toString();
}

QString RateBox(int n) {
    return QStringLiteral("chkRate%1").arg(n);
}

} // namespace

const std::vector<ReportOptionKey>& ReportOptionKeys() {
    static const std::vector<ReportOptionKey> keys = [] {
        std::vector<ReportOptionKey> k = {
            // Texts are read as texts: read as values, a reference "12 High Street" would come back as 12
            // and be saved so at the close. The template is read before the check boxes are: it has no
            // click rule, so its place changes nothing of what loads.
            {"Template", "txtPrinterTemplate", "None", kStoredText},
            {"collsumm1", "chkCollSumm1", 0, kValue},
            {"collsumm2", "chkCollSumm2", 0, kValue},
            {"IncludePrices", "chkIncludePrices", 0, kValue},
            {"IncludeSectionInfo", "chkIncludeSectionInfo", 0, kValue},
            {"PageTotals", "chkPageTotals", 0, kValue},
            // Kept for the record only: every report starts in the first style.
            {"ReportStyle", "cboRepStyle", QVariant(), kStoredText, false},
            {"RepeatHeadings", "txtRepeatHeadingLevel", 3, kValue},
            {"UnderlineText", "txtUnderlineTextLevel", 1, kValue},
            {"ReportHeading", "txtReportHeading", "", kStoredText},
            {"FinalSummary", "txtFinalSummary", "To Final Summary", kStoredText},
            {"CollSummary", "txtCollectionSummary", "Carried to Summary", kStoredText},
            {"ProjReference", "txtProjReference", "Ref:X", kStoredText},
            {"SectionText", "txtSectionText", "1", kRaw},
            {"StartPage", "txtStartingPage", "1", kValue},
            {"ItemRate", "chkItemRate", 0, kValue},
            {"IncPrimaryCode", "chkIncludePrimaryCode", 1, kValue},
        };
        for (int n = 2; n <= 6; ++n)
            k.push_back({QStringLiteral("chkrate%1").arg(n), RateBox(n), 0, kValue});
        k.push_back({"chkprintref", "chkPrintRef", 0, kValue});
        const QStringList rates = {"£", "$", "Euro", "rate4", "rate5", "rate6"};
        for (int n = 1; n <= 6; ++n)
            k.push_back({QStringLiteral("rate%1").arg(n), QStringLiteral("txtRate%1").arg(n), rates[n - 1],
                         kStoredText});
        k.push_back({"headerleft", "txtHeaderLeft", "&heading", kStoredText});
        k.push_back({"headercentre", "txtHeaderCentre", "", kStoredText});
        k.push_back({"headerright", "txtHeaderRight", "&section", kStoredText});
        k.push_back({"footerleft", "txtFooterLeft", "&projref", kStoredText});
        k.push_back({"footercentre", "txtFooterCentre", "", kStoredText});
        k.push_back({"footerright", "txtFooterRight", "", kStoredText});
        return k;
    }();
    return keys;
}

const QStringList& ReportOutputOptions() {
    static const QStringList options = {"Preview",
                                        "Preview + Text File",
                                        "Dimension",
                                        "Preview + PDF File",
                                        "Preview + Excel",
                                        "Preview + CITE",
                                        "Preview + Excel (Unformatted)",
                                        "Dimension - Excel",
                                        "Resource - Detailed",
                                        "Resource - Simple",
                                        "Sidecast"};
    return options;
}

const QStringList& ReportStyles() {
    static const QStringList styles = {"SMM", "CESMM"};
    return styles;
}

ReportOptions::ReportOptions() {
    for (const QString& c : kChecks)
        checks_[c] = false;
    for (const QString& t : kTexts)
        texts_[t] = QString();
    checks_["chkIncludePrimaryCode"] = true;
    texts_["txtCollectionSummary"] = "carried to Summary";
    texts_["txtUnderlineTextLevel"] = "1";
    texts_["txtRepeatHeadingLevel"] = "3";
    texts_["txtStartingPage"] = "1";
    const QStringList rates = {"£", "$", "Rial", "Rate 4", "Rate 5", "Rate 6"};
    for (int n = 1; n <= 6; ++n)
        texts_[QStringLiteral("txtRate%1").arg(n)] = rates[n - 1];
    ChooseOutputOption(ReportOutputOptions().first());
    ChooseReportStyle(ReportStyles().first());
}

bool ReportOptions::IsCheckBox(const QString& control) {
    return control.startsWith(QLatin1String("chk"));
}

QStringList ReportOptions::CheckBoxes() {
    return kChecks;
}

QStringList ReportOptions::TextControls() {
    return kTexts;
}

void ReportOptions::ChooseOutputOption(const QString& option) {
    texts_["cboOutputOption"] = option;
    primaryCodeShown_ = option == QLatin1String("Preview + Excel");
}

void ReportOptions::ChooseReportStyle(const QString& style) {
    texts_["cboRepStyle"] = style;
    underlineShown_ = style == QLatin1String("CESMM");
}

quint64 ReportOptions::NextRevision() {
    static std::atomic<quint64> last{0};
    return ++last;
}

void ReportOptions::SetChecked(const QString& control, bool on) {
    if (!checks_.contains(control) || checks_.value(control) == on) return;
    checks_[control] = on;
    ClickRule(control, on);
}

void ReportOptions::ClickRule(const QString& control, bool on) {
    if (control == QLatin1String("chkCollSumm1")) {
        if (!on) {
            SetChecked("chkIncludeSectionInfo", false);
            SetChecked("chkCollSumm2", false);
        }
    } else if (control == QLatin1String("chkCollSumm2")) {
        if (on) SetChecked("chkCollSumm1", true);
    } else if (control == QLatin1String("chkIncludeSectionInfo")) {
        if (on)
            SetChecked("chkCollSumm1", true);
        else
            SetChecked("chkSuppressColHeading", false);
    } else if (control == QLatin1String("chkSuppressColHeading")) {
        if (on) SetChecked("chkIncludeSectionInfo", true);
    } else if (control == QLatin1String("chkIncludePrices")) {
        if (!on) SetChecked("chkPageTotals", false);
    } else if (control == QLatin1String("chkPageTotals")) {
        if (on) SetChecked("chkIncludePrices", true);
    } else if (control.startsWith(QLatin1String("chkRate"))) {
        // The extra rates are taken in order: a rate needs the one before it.
        const int n = control.mid(7).toInt();
        if (on && n > 2) SetChecked(RateBox(n - 1), true);
        if (!on && n < 6) SetChecked(RateBox(n + 1), false);
    }
}

bool ReportOptions::Apply(const QString& control, const QVariant& value) {
    if (value.isNull()) return false;
    if (!IsCheckBox(control)) {
        texts_[control] = Shown(value);
        return true;
    }
    // A check box takes 0 or 1 only.
    bool ok = false;
    const double state = value.toString().trimmed().toDouble(&ok);
    if (!ok || (state != 0 && state != 1)) return false;
    SetChecked(control, state == 1);
    return true;
}

void ReportOptions::LoadSettings(const jet::RecordsetPtr& store) {
    for (const ReportOptionKey& k : ReportOptionKeys()) {
        if (!k.readBack) continue;
        int err = 0;
        const QVariant value = GetInfoValue(store, k.key, k.defaultValue, k.kind, &err);
        if (err == 0) Apply(k.control, value);
        if (k.key == QLatin1String("ProjReference") &&
            texts_.value("txtPrinterTemplate") == QLatin1String("None"))
            texts_["txtPrinterTemplate"] = Setting(settings::keys::LastTemplate);
    }
    OfferStandardTemplate();
}

void ReportOptions::TakeLastTemplate() {
    texts_["txtPrinterTemplate"] = Setting(settings::keys::LastTemplate);
    OfferStandardTemplate();
}

void ReportOptions::OfferStandardTemplate() {
    // Until a template is chosen the standard one is offered, so that a first report prints.
    foundByName_.reset();
    const QString stored = texts_.value("txtPrinterTemplate");
    if (stored == QLatin1String("None") && QFileInfo::exists(StandardTemplatePath())) {
        texts_["txtPrinterTemplate"] = StandardTemplatePath();
        return;
    }
    const QString located = LocatedTemplate(stored);
    if (located != stored) foundByName_ = std::pair(stored, located);
    texts_["txtPrinterTemplate"] = located;
}

QString TemplateFoundByNameText(const QString& stored, const QString& used) {
    return "The printer template \"" + stored + "\" is not on this computer: the report is printed with \"" +
           used + "\", the template of that name in the templates folder.";
}

QString LocatedTemplate(const QString& stored) {
    if (stored.isEmpty() || stored == QLatin1String("None") || QFileInfo(stored).isFile()) return stored;
    // Another computer's path may be written with either separator.
    const QString name = stored.mid(std::max(stored.lastIndexOf(u'/'), stored.lastIndexOf(u'\\')) + 1);
    if (name.isEmpty()) return stored;
    for (QString folder :
         {DataFolder + QStringLiteral("Templates/"), Setting(settings::keys::DefTemplates)}) {
        if (!folder.endsWith(u'/')) folder += u'/';
        // A name written on a computer whose file names ignore letter case finds its file here too.
        const QStringList files = QDir(folder).entryList(QDir::Files);
        for (const QString& file : files)
            if (file.compare(name, Qt::CaseInsensitive) == 0) return folder + file;
    }
    return stored;
}

namespace {

// "The report options were not saved: the bill /p/job.dvp could not be written: another program is using the
// file. Close it there and try again.", as every refused write of the bill says it.
QString OptionsNotSavedText(const jet::RecordsetPtr& store, const jet::Error& refusal) {
    const jet::ConnectionPtr con = store ? store->ActiveConnection() : nullptr;
    return QStringLiteral("The report options were not saved: the bill ") + (con ? con->Path() : QString()) +
           QStringLiteral(" could not be written: ") + jet::WriteRefusalWords(refusal);
}

} // namespace

QString ReportOptions::SaveSettings(const jet::RecordsetPtr& store) const {
    // A bill that another program is writing takes no options: each write would wait for it in turn and
    // fail. The template chosen is the user's own setting and is kept all the same.
    if (store && jet::HeldForWritingElsewhere(store->ActiveConnection())) {
        SaveSetting(settings::keys::LastTemplate, texts_.value("txtPrinterTemplate"));
        return OptionsNotSavedText(store, {jet::kErrFileInUse, jet::InUseWords()});
    }
    jet::Error refusal; // the first write the bill refused
    const auto write = [&refusal](const jet::RecordsetPtr& rs, const QString& name, const QVariant& value) {
        if (SetInfoValue(rs, name, value) != 0 && refusal.number == 0 && rs)
            refusal = {rs->LastError().number, rs->LastError().description};
    };
    const auto saveAll = [&] {
        for (const ReportOptionKey& k : ReportOptionKeys())
            write(store, k.key,
                  IsCheckBox(k.control) ? QVariant(checks_.value(k.control) ? 1 : 0)
                                        : QVariant(texts_.value(k.control)));
        SaveSetting(settings::keys::LastTemplate, texts_.value("txtPrinterTemplate"));
    };
    // The options are committed together: one wait for the disk instead of one for each option.
    {
        jet::Transaction transaction(store ? store->ActiveConnection() : nullptr);
        saveAll();
        if (!transaction.Active() || transaction.Commit() == 0)
            return refusal.number == 0 ? QString() : OptionsNotSavedText(store, refusal);
    }
    // The commit failed and took every option back with it: each is saved on its own, as without the
    // transaction, so that a failure loses no more than that option.
    refusal = {};
    saveAll();
    return refusal.number == 0 ? QString() : OptionsNotSavedText(store, refusal);
}
