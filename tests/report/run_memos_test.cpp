// What a run works out once from its template is worked out again for another template: two Prints from one
// dialog, with templates whose columns differ, each print what a Print from a new dialog prints.

#include "../bill/BillFixture.h"

#include "ReportFixture.h"
#include "bill/BillOpen.h"
#include "platform/print/PrintEngine.h"
#include "platform/ui/ScriptedAnswers.h"
#include "report/frmReportPrint2.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The rule left of the amount's whole units: the wide template's leaves them room, the narrow one's makes
// their figures smaller.
void AmountTemplate(const QString& path, const char* amountRule) {
    jet::ConnectionPtr t = reportfx::NewTemplate(path, reportfx::DistinctLevels());
    for (const QString& sql :
         {QString(
              "INSERT INTO tblGeneral (Name, [Value]) VALUES ('TopMargin', '3'), ('BottomMargin', '1.5'), "
              "('col2width', '9')"),
          QString("INSERT INTO Columns (Name, [Value]) VALUES ('2', '2'), ('5', '13.5'), ('7', '17.5'), "
                  "('8', '19')"),
          QString("INSERT INTO ColContents (Name, [Value]) VALUES ('2', 'Description'), ('5', 'Rate'), "
                  "('7', 'ExtCostMajor'), ('8', 'ExtCostMinor')"),
          QString(
              "INSERT INTO [Lines] (X1, Y1, X2, Y2, Size) VALUES (%1, 2, %1, 27, 1), (17.6, 2, 17.6, 27, 1)")
              .arg(amountRule)})
        testsupport::Exec(t, sql);
    t->Close();
}

class RunMemos : public billfx::BillTest {
protected:
    void SetUp() override {
        BillTest::SetUp();
        SortField2 = "None";
        AmountTemplate(dir.file("wide.dvt"), "13.7");
        AmountTemplate(dir.file("narrow.dvt"), "16.6");
        for (int i = 1; i <= 3; ++i)
            Item(QString::number(i), 4, QString("Item %1").arg(i), "1000", "m2", "1234.56");
        ASSERT_EQ(OpenRecordset(UnitsRecordset, ConfigConnection, "SELECT * from tblUnits", false), 0);
        ASSERT_EQ(bill.Connect(path), 0);
        BillConnection = bill.conData();
        before = print::SetEndDocHandler([this](std::shared_ptr<print::PrintDocument> d, int mode) {
            if (mode == print::kEndDocPreview) previewed = d;
        });
    }
    void TearDown() override {
        print::SetEndDocHandler(before);
        BillConnection.reset();
        ReportRecordset.reset();
        UnitsRecordset.reset();
        bill.Close();
        BillTest::TearDown();
    }

    // Print pressed on the dialog with the template; the previewed document's dump.
    QStringList Print(frmReportPrint2& f, const QString& templ) {
        previewed.reset();
        if (!f.chkIncludePrices->isChecked()) f.chkIncludePrices->click();
        f.txtPrinterTemplate->setText(dir.file(templ));
        f.cmdPrint->click();
        return previewed ? previewed->Dump() : QStringList{"no preview"};
    }
    // The same from a dialog of its own.
    QStringList FreshPrint(const QString& templ) {
        frmReportPrint2 f(path);
        return Print(f, templ);
    }

    HeadlessBillOpen bill;
    print::EndDocHandler before;
    std::shared_ptr<print::PrintDocument> previewed;
};

TEST_F(RunMemos, EachPrintFromOneDialogPrintsAsAFreshRunWhateverTheTemplateBefore) {
    ui::ScriptedAnswers answers;
    const QStringList wide = FreshPrint("wide.dvt"), narrow = FreshPrint("narrow.dvt");
    // The templates do print differently: the narrow column's figures are set smaller.
    ASSERT_NE(wide, narrow);
    ASSERT_TRUE(wide.join('\n').contains("1,234,560")) << wide.join('\n').toStdString();

    frmReportPrint2 f(path);
    for (const QString templ : {"wide.dvt", "narrow.dvt", "wide.dvt", "narrow.dvt"}) {
        SCOPED_TRACE(templ.toStdString());
        EXPECT_EQ(Print(f, templ), templ == "wide.dvt" ? wide : narrow);
    }
    EXPECT_EQ(answers.Unexpected(), 0);
}

} // namespace
