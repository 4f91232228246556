#pragma once
// A run on a template whose columns show chosen contents (column i, from 1, at x = i cm; the Description
// column's place is 3 cm and its width 8 cm; the first item at y 0), rendered item by item as the run does:
// what each item printed, and its CITE record or text line.

#include "../bill/BillFixture.h"

#include "ReportFixture.h"
#include "bill/BillOpen.h"
#include "platform/excel/ExcelApp.h"
#include "platform/print/PrintEngine.h"
#include "platform/ui/ScriptedAnswers.h"
#include "report/ReportRunState.h"
#include "report/ReportWorkTable.h"

namespace colfx {

// What one item gave: its page texts ("x y align text") and its CITE record or text line.
struct Printed {
    QStringList texts;
    QString line;
};

class ColumnRun : public billfx::BillTest {
protected:
    void TearDown() override {
        Stop();
        BillFloorArea = 100;
        BillTest::TearDown();
    }

    // Ends the run begun by Start, so that the bill can change and another run start.
    void Stop() {
        if (run.Out.DocHandle > 0) {
            print::SetEndDocHandler([](std::shared_ptr<print::PrintDocument>, int) {});
            dpEndDoc(run.Out.DocHandle, 0);
            print::SetEndDocHandler(nullptr);
            run.Out.DocHandle = 0;
        }
        run.CloseTemplate();
        ReportRecordset.reset();
        ExcelApp.reset();
        bill.Close();
    }

    // Sets a field of the item with the code, before Start.
    void Set(const QString& code, const QString& field, const QVariant& value) {
        jet::ConnectionPtr con;
        ASSERT_EQ(OpenConnection(con, path, QString()), 0);
        ASSERT_EQ(con->Execute("UPDATE tblMainData SET [" + field + "] = ? WHERE [Primary Code] = ?",
                               {value, code}),
                  0)
            << con->LastError().description.toStdString();
        con->Close();
    }

    // Starts a run with the output option and the ticked check boxes; `justify` gives each column's Justify.
    void Start(const QStringList& contents, const QString& option = "Preview", const QStringList& ticked = {},
               const QStringList& justify = {}) {
        ASSERT_EQ(bill.Connect(path), 0);
        ASSERT_EQ(OpenRecordset(UnitsRecordset, ConfigConnection, "SELECT * from tblUnits", false), 0);
        ASSERT_EQ(CreateDVPT(path), 0);
        // A template of its own for every run.
        const QString templatePath = tdir.file(QString("t%1.dvt").arg(++runs));
        {
            jet::ConnectionPtr t = reportfx::NewTemplate(templatePath, levels);
            for (int i = 0; i < contents.size(); ++i) {
                const QString name = QString::number(i + 1);
                testsupport::Exec(
                    t, "INSERT INTO ColContents (Name, [Value], Justify) VALUES (?, ?, ?)",
                    {name, contents[i], i < justify.size() ? QVariant(justify[i]) : QVariant()});
                testsupport::Exec(t, "INSERT INTO Columns (Name, [Value]) VALUES (?, ?)", {name, name});
            }
            t->Close();
        }
        run.Reset();
        run.EditOptions().Dialog.SetText("txtStartingPage", "1");
        run.EditOptions().Dialog.SetText("txtSectionText", "1");
        for (const QString& box : ticked)
            run.EditOptions().Dialog.SetState(box, true);
        CurrentTemplatePath = templatePath;
        run.Initialise(QString());
        run.EditOptions().OutputOption = option;
        run.Out.DocHandle = dpStartDoc(0, "t", QString(), 1, 9, 0, -1, 140);
        run.Page.FirstLetterCode = 'A';
        run.Page.ResetValues();
        run.Page.DescriptionX = 3;
        run.Page.DescriptionWidth = 8;
        run.XLCurrentRow = 1;
        if (option.startsWith("Preview + Excel")) {
            ExcelApp = std::make_shared<excel::ExcelApp>();
            ExcelApp->AddWorkbook();
        }
    }

    // Renders every column for every row; each item starts its own record (CITE) or line (text file), moves
    // down one line and two sheet rows. The columns that asked the run to stop are counted in `stops`.
    int stops = 0;
    QList<Printed> Render() {
        QList<Printed> out;
        for (ReportRecordset->MoveFirst(); !ReportRecordset->Eof(); ReportRecordset->MoveNext()) {
            run.CurrentItem.SetProperties(ReportRecordset, run.TemplateLevels);
            run.ExportLine = run.Options().OutputOption == "Preview + CITE"
                                 ? run.CurrentItem.level().toString() + QString(127, ' ')
                                 : "";
            const qsizetype before = Texts().size();
            for (run.TemplateColContents->MoveFirst(); !run.TemplateColContents->Eof();
                 run.TemplateColContents->MoveNext())
                if (!run.PrintColMain()) ++stops;
            // The net rate goes into the record once its columns are done, as the row's outputs place it.
            if (run.Options().OutputOption == "Preview + CITE") run.PlaceCiteRate();
            out << Printed{Texts().mid(before), run.ExportLine};
            run.Page.y += 0.49;
            run.XLCurrentRow += 2;
        }
        return out;
    }

    // The document's texts so far, as "x y align text".
    QStringList Texts() const {
        QStringList texts;
        for (const QString& line : print::OpenDocument(run.Out.DocHandle)->Dump())
            if (line.startsWith("text ")) texts << line.mid(5);
        return texts;
    }
    // Only the texts, without their places.
    static QStringList Words(const QStringList& texts) {
        QStringList words;
        for (const QString& t : texts)
            words << t.section(' ', 3);
        return words;
    }

    excel::Worksheet* Sheet() const { return ExcelApp->ActiveWorkbook()->Sheet(1); }
    QString Cell(int row, int column) const { return Sheet()->Text(row, column); }

    QVector<reportfx::Level> levels = {{1, "Arial", 12, 0, true, false, false, false},
                                       {3, "Arial", 11, 0.5, false, true, false, false},
                                       {4, "Arial", 10, 1, false, false, false, false}};
    HeadlessBillOpen bill;
    testsupport::TempDir tdir;
    int runs = 0;
    ReportRunState run;
};

} // namespace colfx
