#include "report/ReportRunState.h"

#include "core/mdlGlobal.h"
#include "db/OutOfMemory.h"
#include "platform/prompt/Prompt.h"

namespace {

// The columns whose value names a section as it stands.
bool IsClassificationColumn(const QString& column) {
    static const QStringList kColumns = {"Element", "Location", "Group", "Trade", "Bill", "Plot"};
    return kColumns.contains(column);
}

} // namespace

ReportRunState::~ReportRunState() {
    // Nothing may leave a destructor: short of memory, the references are left as the file had them.
    try {
        CommitReferences();
    } catch (const std::bad_alloc&) {
        try {
            SayOutOfMemory();
        } catch (const std::bad_alloc&) {
        }
    }
}

QString ReportRunState::fnGetCurrentSection(int level) {
    if (level != 1 && level != 2) {
        ui::MsgBox(QStringLiteral("Error in fnGetCurrentSection - invalid number"), ui::vbCritical,
                   QStringLiteral("Dunvary"));
        return QString();
    }
    const QString column = level == 1 ? SortField1 : SortField2;
    const jet::RecordsetPtr& rs = ReportRecordset;
    if (!rs || !rs->IsOpen() || rs->Eof()) return column;

    const std::shared_ptr<clsSection>& open = level == 1 ? CurrentSort1Section : CurrentSort2Section;
    QVariant value;
    static const QString kSort1Box = QStringLiteral("chkCollSumm1");
    if (!Options().Dialog.Checked(kSort1Box)) {
        // Without collections by the first sort the whole report is one section.
        static const QString kHeadingBox = QStringLiteral("txtReportHeading");
        const QString heading = Options().Dialog.Text(kHeadingBox);
        // Asked for twice on every row: the name is made once for each heading.
        static QString madeFrom, made;
        if (made.isNull() || heading != madeFrom) {
            madeFrom = heading;
            made = "Bill " + heading;
        }
        value = made;
    } else if (column == QLatin1String("Primary Code")) {
        // A top heading opens a section that runs on until the next one.
        const QVariant rowLevel = rs->Value(QStringLiteral("Level"));
        value = !rowLevel.isNull() && rowLevel.toInt() == 0 ? rs->Value(QStringLiteral("Description"))
                                                            : QVariant(open ? open->CurrName() : QString());
    } else if (IsClassificationColumn(column)) {
        value = rs->Value(column);
    } else {
        value = QString();
    }
    // An empty classification keeps the first level's section.
    if (value.isNull()) value = CurrentSort1Section ? CurrentSort1Section->CurrName() : QString();

    QString name = value.toString();
    const qsizetype tilde = name.indexOf(u'~');
    if (tilde >= 0) {
        SectionRefs[size_t(level)] = name.left(tilde);
        name = name.mid(tilde + 1);
    }
    if (open) open->SetCurrName(name);
    return name;
}
