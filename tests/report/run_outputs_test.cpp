// The companion outputs of a bill run, step by step on a run's state: the CITE and text files (their
// records, lines, code page and names), the PDF file, the flat table and the formatted workbook's rows; and
// what an abort or a failed set-up leaves behind.

#include "../bill/BillFixture.h"

#include "DvtoolRunner.h"

#include "ReportFixture.h"
#include "WorkbookStepsFake.h"
#include "bill/BillOpen.h"
#include "pdf/PdfShell.h"
#include "platform/excel/Address.h"
#include "platform/excel/ExcelApp.h"
#include "platform/print/PrintEngine.h"
#include "platform/ui/ScriptedAnswers.h"
#include "report/CiteExport.h"
#include "report/ReportRunState.h"
#include "report/ReportWorkTable.h"

#include <QDir>
#include <QProcess>
#include <sys/stat.h>

namespace {

// The outputs written beside the preview are tested on three levels: the text functions alone, a
// ReportRunState led through a run step by step, and whole runs through the test driver. In the
// stepped tests Start builds the template and run state, OutputSetUp or ExcelSetUp opens the
// chosen output, Rows passes the report rows to it and Complete ends the run. The order matters:
// CITE, text and PDF files replace or create their target only if RunCompleted is set before
// CloseOutputs. Run and fixture share globals such as ReportRecordset, UnitsRecordset and
// ExcelApp.
const QString kBlank127(127, ' ');

TEST(CiteExport, DescriptionsSpreadOverRecordsOfFiftyCharacters) {
    const QString w50(50, 'W');
    // A text that fits exactly stays whole. One of 39 + 1 + 11 = 51 characters breaks at its
    // blank, which is dropped, and 60 without a blank are cut at 50. For 49 letters, a blank and
    // "b", a break at the blank would leave a record of one character, so the cut falls after 48
    // and gives "a b".
    const struct {
        QString description;
        QStringList sections;
    } cases[] = {
        {w50, {w50}},
        {QString(39, 'a') + " " + QString(11, 'b'), {QString(39, 'a'), QString(11, 'b')}},
        {QString(60, 'x'), {QString(50, 'x'), QString(10, 'x')}},
        // Each section starts after every character the one before took.
        {w50 + " rest", {w50, "rest"}},
        {"Brick wall\r\nin cement\tmortar", {"Brick wall in cement mortar"}},
        // A reader ends the file at a first record holding "END OF BOQ", and takes a later record of two
        // characters or fewer for the separator after the item: the split moves to an earlier blank, or
        // cuts a word only when no blank will do.
        {"Take down END OF BOQ sign", {"Take down END OF", "BOQ sign"}},
        {"END OF BOQ", {"END OF", "BOQ"}},
        {"Preliminaries and general conditions of contract xy",
         {"Preliminaries and general conditions of", "contract xy"}},
        {QString(49, 'a') + " b", {QString(48, 'a'), "a b"}},
        // A character outside the code page is one column, as it is one byte.
        {QString(49, 'a') + QString::fromUtf8("\xF0\x9F\x98\x80"), {QString(49, 'a') + "?"}},
        // A lone line end would break the record's line as well.
        {QString(30, 'a') + "\n" + QString(30, 'b') + "   ", {QString(30, 'a'), QString(30, 'b')}},
        {"", {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CiteDescriptionSections(c.description), c.sections) << c.description.toStdString();

    // Both arguments are changed by the call. The first nine characters of the trimmed text are
    // "one two t", so the section goes back to the blank, and text and width become "one two" and
    // 7.
    QString text = "  one two three  ";
    int width = 9;
    EXPECT_EQ(GetTextSection(text, width), "one two");
    EXPECT_EQ(text, "one two");
    EXPECT_EQ(width, 7);
    text = "abc";
    // The width is set again because the call before left it at 7. A text shorter than the width
    // comes back whole.
    width = 9;
    EXPECT_EQ(GetTextSection(text, width), "abc");
}

TEST(CiteExport, ChosenNamesGetTheirEbqExtension) {
    // An extension is looked for in the last part of the path only, so the dot in the folder
    // "v1.2" does not count. A name that already ends in "ebq", even without a dot, is kept, and
    // an empty one stays empty.
    const QStringList cases[] = {
        {"boq", "boq.ebq"},
        {"boq.txt", "boq.ebq"},
        {"boq.ebq", "boq.ebq"},
        {"myebq", "myebq"},
        {"bills/v1.2/boq", "bills/v1.2/boq.ebq"},
        {"bills/v1.2/boq.txt", "bills/v1.2/boq.ebq"},
        {"", ""},
    };
    for (const QStringList& c : cases)
        EXPECT_EQ(CiteFileName(c[0]), c[1]) << c[0].toStdString();
    // Numbers are written with a point, no grouping and no exponent. The sum 0.1 + 0.2 is not
    // exactly 0.3 as a double, and that tail must not reach the file, nor the sign of a negative
    // zero.
    EXPECT_EQ(CiteNumber(2.5 + 4), "6.5");
    EXPECT_EQ(CiteNumber(0.1 + 0.2), "0.3");
    EXPECT_EQ(CiteNumber(1234567.25), "1234567.25");
    EXPECT_EQ(CiteNumber(-0.0), "0");
}

TEST(TextFile, MarkedLinesBecomeQuotedFields) {
    // A pair of tildes encloses one field, so "~~~b~" is an empty field followed by "b". Quotes
    // inside a field are doubled. TextFileField lets a text hold a tilde of its own, which must
    // come out as a character and not end the field.
    const QStringList cases[] = {
        {"~a~~b~", "\"a\",\"b\""},
        {"~a~~ ~~x\"y~", "\"a\",\" \",\"x\"\"y\""},
        {"~~~b~", "\"\",\"b\""},
        {"", ""},
        {TextFileField("5~6") + TextFileField("say \"hi\"") + TextFileField("~"),
         "\"5~6\",\"say \"\"hi\"\"\",\"~\""},
    };
    for (const QStringList& c : cases)
        EXPECT_EQ(TextFileLine(c[0]), c[1]) << c[0].toStdString();
}

class RunOutputs : public billfx::BillTest {
protected:
    // Workbooks go into the test's folder, and the handlers replace opening a file or folder on
    // the desktop. The opener handed back here is kept so that TearDown can restore it.
    void SetUp() override {
        BillTest::SetUp();
        excel::SetWorkbooksFolder(dir.path());
        excel::SetOpenHandler([this](const QString& path) {
            shown << path;
            return true;
        });
        folderOpener = pdf::SetFolderOpener([](const QString&) { return true; });
    }
    void TearDown() override {
        if (ExcelApp) ExcelApp->SetVisible(false);
        run.CloseOutputs();
        // A document still open is ended with a handler that drops it, so no preview comes of it.
        // The handler is then removed for the next test.
        if (run.Out.DocHandle > 0) {
            print::SetEndDocHandler([](std::shared_ptr<print::PrintDocument>, int) {});
            dpEndDoc(run.Out.DocHandle, 0);
            print::SetEndDocHandler(nullptr);
        }
        // The template and the report rows are let go before the bill is closed.
        run.CloseTemplate();
        ReportRecordset.reset();
        bill.Close();
        // A test may have installed a fake that was a local of its body and is gone by now, so the
        // pointer to it must not stay installed.
        Service<BillWorkbookSteps>::Install(nullptr);
        excel::SetOpenHandler({});
        excel::SetWorkbooksFolder({});
        pdf::SetFolderOpener(folderOpener);
        BillTest::TearDown();
    }

    // A run with the output option on the bill's report rows; `dialog` sets check boxes before the start.
    void Start(const QString& option, const QStringList& ticked = {}) {
        ASSERT_EQ(bill.Connect(path), 0);
        ASSERT_EQ(CreateDVPT(path), 0);
        ASSERT_EQ(OpenRecordset(UnitsRecordset, ConfigConnection, "SELECT * FROM tblUnits", true), 0);
        {
            // The template is written and closed inside this block, before the run opens it by its
            // path. It has a single column, the description, which is all that Rows fills.
            jet::ConnectionPtr t = reportfx::NewTemplate(tdir.file("t.dvt"), reportfx::DistinctLevels());
            testsupport::Exec(t, "INSERT INTO ColContents (Name, [Value]) VALUES ('1', 'Description')");
            testsupport::Exec(t, "INSERT INTO Columns (Name, [Value]) VALUES ('1', '2')");
            t->Close();
        }
        run.Reset();
        run.EditOptions().Dialog.SetText("txtReportHeading", "Main Works");
        run.EditOptions().Dialog.SetText("txtProjReference", "R-7");
        for (const QString& box : ticked)
            run.EditOptions().Dialog.SetState(box, true);
        // The run learns its template and bill from these globals, so they are set before
        // Initialise.
        CurrentTemplatePath = tdir.file("t.dvt");
        CurrentBillPath = path;
        run.Initialise(QString());
        // The output option is set on the run's own options after Initialise; the dialog's combo
        // box is not touched.
        run.EditOptions().OutputOption = option;
        run.Out.DocHandle = dpStartDoc(0, "t", QString(), 1, 9, 0, -1, 140);
    }
    // Each report row as the run takes it: its record, the columns (here the description alone), its outputs.
    void Rows() {
        // MoveFirst lets one started run be fed its rows several times, as the text file test does
        // with three names.
        for (ReportRecordset->MoveFirst(); !ReportRecordset->Eof(); ReportRecordset->MoveNext()) {
            run.CurrentItem.SetProperties(ReportRecordset, run.TemplateLevels);
            run.CiteRecordStart();
            if (run.Options().OutputOption == "Preview + CITE") run.CiteOut("Text", run.CurrentItem);
            if (run.Options().OutputOption == "Preview + Text File")
                run.ExportLine +=
                    TextFileField(run.CurrentItem.Description().toString()) + TextFileField(" ");
            // RowOutputs ends the row. The line is built with +=, so it has to be empty again
            // after this, or the second row would repeat the first.
            run.RowOutputs();
        }
    }
    // The trailer goes out while the file is still open, and RunCompleted is set before
    // CloseOutputs, which otherwise treats the run as aborted and leaves the target alone.
    void Complete() {
        run.CiteTrailer();
        run.RunCompleted = true;
        run.CloseOutputs();
    }
    // The marker text tells a file that is not there from one that is empty.
    static QByteArray Read(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // The file must end with a line end, so the last piece after the split is empty. Each line
    // must end in CR LF, and the CR is taken off for the comparisons.
    static QList<QByteArray> Lines(const QString& file) {
        QList<QByteArray> lines = Read(file).split('\n');
        EXPECT_EQ(lines.takeLast(), "");
        for (QByteArray& l : lines) {
            EXPECT_TRUE(l.endsWith('\r')) << l.toStdString();
            l.chop(1);
        }
        return lines;
    }
    // The pattern "*.ebq.*" also finds a working file named after the target with something added,
    // which a finished or aborted run must not leave behind.
    QStringList FolderFiles() const {
        return QDir(dir.path()).entryList({"*.ebq", "*.txt", "*.pdf", "*.ebq.*"});
    }

    HeadlessBillOpen bill;
    // The template has a folder of its own, apart from the bill and the outputs.
    testsupport::TempDir tdir;
    ReportRunState run;
    QStringList shown;
    pdf::FolderOpener folderOpener;
};

TEST_F(RunOutputs, CiteFileOfASectionedBill) {
    Item("01", 4, QString::fromUtf8("Brick wall £5 m² in m³ \uFB01x"), "2.5", "m2", "12");
    Item("02", 4, QString(60, 'W'), "4", "m3");
    Item("03", 4, "Paint", "", "m2");
    // Sorted by Element, the bill gets a section heading from the part after the tilde, here
    // "Walls".
    Run({"UPDATE tblMainData SET Element = 'E1~Walls'"});
    SetOption("sort1", "Element");
    Start("Preview + CITE", {"chkCollSumm1"});
    // The name is typed with .txt, but the CITE file is written as boq.ebq, and its CFR line names
    // it so.
    const QString target = dir.file("boq.txt");
    ui::ScriptedAnswers answers;
    answers.ExpectSave(target, "CITE Files (*.ebq)")
        .Expect("were written in their closest form:\n01 \"Brick wall", ui::vbOK);
    ASSERT_TRUE(run.OutputSetUp());
    Rows();
    Complete();
    EXPECT_EQ(answers.Remaining(), 0);

    const QList<QByteArray> lines = Lines(dir.file("boq.ebq"));
    const QByteArray indent(13, ' ');
    const QList<QByteArray> header = {"VER=CITE42", "CFR=boq.ebq", "CUX=GBP",  "REF=B/P/N",
                                      "MOM=",       "DEC=.",       "QSR=R-7",  "QSN=Main Works",
                                      "CBR=",       "PAN=1",       "SP1=NONE", "SP2=NONE"};
    // The lines below are read by index, so a short file has to stop the test here.
    ASSERT_GE(lines.size(), 30);
    for (int i = 0; i < header.size(); ++i)
        EXPECT_EQ(lines[i], indent + header[i]);
    const QByteArray blank = kBlank127.toLatin1();
    const QByteArray gap(12, ' ');
    // After the twelve header lines comes a form feed, then the report heading as a level 1 record
    // and the section as level 2, each with a blank record after it.
    EXPECT_EQ(lines.mid(12, 5),
              QList<QByteArray>({"\f", "1" + gap + "Main Works", blank, "2" + gap + "Walls", blank}));
    // Records of the level + 3, the description from column 14 in Windows-1252 (a character it lacks in its
    // closest form), the first "²" and "³" as digits.
    const QByteArray first = lines[17];
    EXPECT_EQ(first.size(), 128);
    EXPECT_EQ(first.left(13), "7" + gap);
    // The literal is split after \xA3 because the following 5 is a hex digit and would be read as
    // part of the escape. The ligature is written as "fi", which makes "fix".
    EXPECT_EQ(first.mid(13, 50).trimmed(), QByteArray("Brick wall \xA3"
                                                      "5 m2 in m3 fix"));
    EXPECT_EQ(lines[18], blank);
    // Sixty characters take two records of 50 and 10. Only the first carries the level; the second
    // starts with a blank and so belongs to the same item.
    EXPECT_EQ(lines[19].mid(13, 50), QByteArray(50, 'W'));
    EXPECT_EQ(lines[19].left(1), "7");
    EXPECT_EQ(lines[20].mid(13, 50).trimmed(), QByteArray(10, 'W')); // no blank record between the two
    EXPECT_EQ(lines[20].left(1), " ");
    EXPECT_EQ(lines[21], blank);
    // The trailer starts at 24: 12 header lines, 5 for the headings, then 2, 3 and 2 for the
    // items. QHT is the sum of the quantities, 2.5 + 4 = 6.5; the item without one adds nothing.
    EXPECT_EQ(lines.mid(24),
              QList<QByteArray>({"\f", indent + "END OF BOQ", indent + "QHT=6.5", indent + "RHT=0",
                                 indent + "EHT=0", indent + "END OF FILE", "\f"}));
    EXPECT_EQ(FolderFiles(), QStringList{"boq.ebq"});
}

TEST_F(RunOutputs, CiteByPrimaryCodeHasNoHeadingRecords) {
    Item("01", 3, "Concrete", "1", "m3");
    // The element is filled in but no sort is set, so it must not produce a heading record.
    Run({"UPDATE tblMainData SET Element = 'E1~Walls'"});
    Start("Preview + CITE");
    // The section code is one digit on purpose: the set-up pads it to two.
    run.SectionCode = "7";
    ui::ScriptedAnswers answers;
    answers.ExpectSave(dir.file("boq"));
    ASSERT_TRUE(run.OutputSetUp());
    EXPECT_EQ(run.SectionCode, "07");
    Rows();
    Complete();
    const QList<QByteArray> lines = Lines(dir.file("boq.ebq"));
    // Twelve header lines, one form feed, the item with its blank record, and the seven lines of
    // the trailer.
    ASSERT_EQ(lines.size(), 12 + 1 + 2 + 7);
    EXPECT_EQ(lines[13].left(20), "5            Concret"); // level 4 + 1
}

TEST_F(RunOutputs, AnAbortedOrRefusedRunKeepsTheEarlierFile) {
    Item("01", 4, "Brick", "1", "m2");
    const QString target = dir.file("boq.ebq");
    {
        // The block closes the earlier file, so its content is on disk before the run chooses the
        // same name.
        QFile earlier(target);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    Start("Preview + CITE");
    {
        ui::ScriptedAnswers answers;
        answers.ExpectSave(target);
        ASSERT_TRUE(run.OutputSetUp());
    }
    Rows();
    // RunCompleted was not set, so the file chosen keeps its content and nothing half written
    // stays beside it.
    run.CloseOutputs(); // the run ended before its end
    EXPECT_EQ(Read(target), "earlier");
    EXPECT_EQ(FolderFiles(), QStringList{"boq.ebq"});

    // A cancelled dialog ends the run before the document; a file that cannot be written is said.
    {
        ui::ScriptedAnswers answers;
        // An empty answer stands for a cancelled dialog. For a CITE file this refuses the set-up,
        // while a text file run goes on as a plain preview.
        answers.ExpectSave(std::nullopt);
        EXPECT_FALSE(run.OutputSetUp());
        answers.ExpectSave(dir.file("no folder/boq.ebq"));
        answers.Expect("cannot be written", ui::vbOK);
        EXPECT_FALSE(run.OutputSetUp());
    }
    EXPECT_FALSE(run.ExportFile);
}

// A pipe, or a link to a device, chosen as the CITE or text file is refused with a message and left as it
// was.
TEST_F(RunOutputs, AChosenNameThatIsNotARegularFileIsRefused) {
    Item("01", 4, "Brick", "1", "m2");
    // Opening a pipe for writing waits until something reads it, so a run that simply opened the
    // chosen name could hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.file("pipe.ebq")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/null", dir.file("device.txt")));
    Start("Preview + CITE");
    for (const auto& [option, name] :
         {std::pair{"Preview + CITE", "pipe.ebq"}, {"Preview + Text File", "device.txt"}}) {
        SCOPED_TRACE(option);
        // One started run serves both options, since each set-up is refused before it opens
        // anything.
        run.EditOptions().OutputOption = option;
        ui::ScriptedAnswers answers;
        answers.ExpectSave(dir.file(name));
        answers.Expect("The file " + dir.file(name) + " cannot be written: it is not a regular file",
                       ui::vbOK);
        EXPECT_FALSE(run.OutputSetUp());
        EXPECT_FALSE(run.ExportFile);
        EXPECT_EQ(answers.Remaining(), 0);
    }
    struct stat st {};
    // lstat looks at the name itself, so a pipe replaced by a regular file would be noticed.
    ASSERT_EQ(::lstat(QFile::encodeName(dir.file("pipe.ebq")).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(QFile::symLinkTarget(dir.file("device.txt")), "/dev/null");
}

TEST_F(RunOutputs, TextFileLinesAndACancelledDialog) {
    // The description holds what could break a line: quotes, the tilde that marks fields, and a
    // character that is one byte in the code page but two in UTF-8. The second item has no
    // description at all.
    Item("01", 4, "Say \"hi\" ~ £2", "1", "m2");
    Item("02", 4, "", "1", "m2");
    // A name typed without an extension gets the filter's; one typed with an extension keeps it.
    const struct {
        const char* typed;
        const char* written;
    } names[] = {{"boq", "boq.txt"}, {"boq.txt", "boq.txt"}, {"boq.csv", "boq.csv"}};
    Start("Preview + Text File");
    for (const auto& n : names) {
        SCOPED_TRACE(n.typed);
        // The first two names lead to the same file, so it is removed each time; otherwise the
        // second pass could succeed on the file of the first.
        QFile::remove(dir.file("boq.txt"));
        {
            ui::ScriptedAnswers answers;
            answers.ExpectSave(dir.file(n.typed), "Text Files (*.txt)");
            ASSERT_TRUE(run.OutputSetUp());
        }
        Rows();
        Complete();
        // Quotes are doubled, the tilde stays and the empty description is still a field. The
        // pound sign is the single byte A3, and the literal is split after it because 2 is a hex
        // digit.
        EXPECT_EQ(Read(dir.file(n.written)), QByteArray("\"Say \"\"hi\"\" ~ \xA3"
                                                        "2\",\" \"\r\n\"\",\" \"\r\n"));
    }
    EXPECT_FALSE(QFile::exists(dir.file("boq")));

    ui::ScriptedAnswers answers;
    // When the dialog is cancelled the set-up still succeeds: the run turns into a plain preview,
    // and both the run's option and the dialog say so.
    answers.ExpectSave(std::nullopt);
    EXPECT_TRUE(run.OutputSetUp());
    EXPECT_EQ(run.Options().OutputOption, "Preview");
    EXPECT_EQ(run.Options().Dialog.Text("cboOutputOption"), "Preview");
    EXPECT_FALSE(run.ExportFile);
}

TEST_F(RunOutputs, TextFileTurnsToUtf8WhenALineLeavesTheCodePage) {
    // The lines before the first that the code page cannot carry are written again in UTF-8.
    const QStringList descriptions = {"Brick \u00A3"
                                      "2",
                                      "\u05D1\u05D8\u05D5\u05DF 25",
                                      "\u03A3\u03BA\u03C5\u03C1\u03CC",
                                      "\u0E07\u0E32\u0E19",
                                      "\u57FA\u7840",
                                      "\u0928\u0940\u0902\u0935",
                                      "\u0411\u0435\u0442\u043E\u043D",
                                      "Plain"};
    // The codes are padded to two digits, 01 to 08, so that sorting them as texts keeps the order
    // of the list.
    for (int i = 0; i < descriptions.size(); ++i)
        Item(QString("%1").arg(i + 1, 2, 10, QChar(u'0')), 4, descriptions[i], "1", "m2");
    Start("Preview + Text File");
    {
        ui::ScriptedAnswers answers;
        answers.ExpectSave(dir.file("boq.txt"), "Text Files (*.txt)");
        ASSERT_TRUE(run.OutputSetUp());
    }
    Rows();
    Complete();
    // The file starts with the UTF-8 byte order mark, once, and the first line's pound sign must
    // now be two bytes as well.
    QByteArray expected = "\xEF\xBB\xBF";
    for (const QString& d : descriptions)
        expected += "\"" + d.toUtf8() + "\",\" \"\r\n";
    EXPECT_EQ(Read(dir.file("boq.txt")), expected);
}

TEST_F(RunOutputs, PdfNeedsTheFontsFolderAndAppearsOnlyWhenTheRunCompletes) {
    Item("01", 4, "Brick", "1", "m2");
    Start("Preview + PDF File");
    // The number is stored as a setting because the message must quote it from there.
    SaveSetting("Defaults", "supportphone", "0131 496 0000");
    {
        ui::ScriptedAnswers answers;
        answers.Expect(
            "You are missing the PDF fonts folder. You can download from the Dunvary website or call "
            "0131 496 0000",
            ui::vbOK);
        EXPECT_FALSE(run.OutputSetUp());
        EXPECT_EQ(answers.Log().value(0).buttons, ui::vbExclamation);
    }
    // The folder is created and given the metrics of two faces, after which the same set-up
    // succeeds.
    ASSERT_TRUE(QDir().mkpath(DataFolder + "Fonts"));
    for (const QString face : {"Helvetica", "Helvetica-Bold"})
        QFile::copy(testsupport::BinaryDir() + "/bin/Fonts/" + face + ".afm",
                    DataFolder + "Fonts/" + face + ".afm");
    ASSERT_TRUE(run.OutputSetUp());
    run.Out.WriteText(run.Out.DocHandle, 2, 3, 0, "Brick");
    // Closed without RunCompleted, the PDF must not appear, either under its own name or as a
    // leftover.
    run.CloseOutputs();
    EXPECT_FALSE(QFile::exists(dir.file("job.pdf")));
    EXPECT_TRUE(FolderFiles().isEmpty());

    // The first attempt was dropped with its text, so the output is set up and written again from
    // the start.
    ASSERT_TRUE(run.OutputSetUp());
    run.Out.WriteText(run.Out.DocHandle, 2, 3, 0, "Brick");
    run.RunCompleted = true;
    run.CloseOutputs();
    // The file is read only after FinishPdf, which follows CloseOutputs.
    run.Out.FinishPdf();
    EXPECT_TRUE(Read(dir.file("job.pdf")).startsWith("%PDF-1.3"));
    // Finding the text in brackets means that the page content is stored uncompressed.
    EXPECT_TRUE(Read(dir.file("job.pdf")).contains("(Brick)"));
}

TEST_F(RunOutputs, FlatTableRowsAreTextsSpacedByTheSetting) {
    for (const QString code : {"01", "02", "03"})
        Item(code, 4, "Brick " + code, "1", "m2");
    // The bill's name begins with an equals sign, so a cell that took it as input would become a
    // formula.
    Run({"UPDATE tblMainData SET Bill = '=1+1~First'"});
    // The setting counts the empty rows between items: with 2, each item starts three rows after
    // the one before, at 2, 5 and 8, and the next free row is 11.
    SaveSetting("Defaults", "XlInc", "2");
    Start("Preview + Excel (Unformatted)");
    ASSERT_TRUE(run.ExcelSetUp());
    Rows();
    const excel::Worksheet* sheet = ExcelApp->ActiveWorkbook()->Sheet(1);
    QStringList headings;
    for (int c = 1; c <= 8; ++c)
        headings << sheet->Text(1, c);
    EXPECT_EQ(headings,
              QStringList({"Bill", "Section", "Page", "Item Ref", "Description", "Quantity", "UoM", "Rate"}));
    QList<int> rows;
    // The map is keyed by row and column. Looking at column 1 below the headings gives the rows
    // that items were written to.
    for (const auto& [at, cell] : sheet->CellMap())
        if (at.first > 1 && at.second == 1) rows << at.first;
    EXPECT_EQ(rows, QList<int>({2, 5, 8}));
    const excel::Cell* bill = sheet->Find(5, 1);
    ASSERT_TRUE(bill);
    EXPECT_EQ(bill->value, QVariant("=1+1")); // a text, never a formula
    EXPECT_TRUE(bill->formula.isEmpty());
    EXPECT_EQ(sheet->Text(5, 2), "01");
    // Numbers such as the page are stored as texts too, so the value is the string "1".
    EXPECT_EQ(sheet->Find(5, 3)->value, QVariant("1"));
    EXPECT_EQ(run.XLCurrentRow, 11);

    // Let go at the end, the workbook is shown.
    run.CloseOutputs();
    // The workbook is shown although RunCompleted was never set, unlike the CITE, text and PDF
    // files, which need it.
    EXPECT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.value(0).endsWith("job - Bill.xlsx"));
}

TEST_F(RunOutputs, FormattedWorkbookStopsAtItsSetUpWithoutItsSteps) {
    Item("01", 4, "Brick", "1", "m2");
    // The closing square bracket in the section name is what makes the first set-up stop.
    Run({"UPDATE tblMainData SET Element = 'E1~Walls ]'"});
    SetOption("sort1", "Element");
    Start("Preview + Excel", {"chkCollSumm1"});
    ui::ScriptedAnswers answers;
    answers.Expect(
        "Unable to initialise Excel - the Section name is not setup properly. Check your sort order and "
        "ensure you have no ']' characters in the section name.",
        ui::vbOK);
    EXPECT_FALSE(run.ExcelSetUp());
    // With a usable name the second set-up gets past the name check and stops at the next one,
    // since no workbook steps are installed in this test.
    run.CurrentSort1Section->SetCurrName("Walls");
    answers.Expect("The maker of the formatted Excel workbook is not part of this program.", ui::vbOK);
    EXPECT_FALSE(run.ExcelSetUp());
    // Neither refusal may leave an Excel application behind.
    EXPECT_FALSE(ExcelApp);
    for (const ui::AskedQuestion& q : answers.Log())
        EXPECT_EQ(q.buttons, ui::vbCritical);
}

TEST_F(RunOutputs, FormattedWorkbookRowTotals) {
    // Four kinds of item are covered: a sum, a measured quantity, a percentage and one whose rate
    // is the word "inc".
    Item("01", 4, "Preliminaries", "0.5", "sum", "150.03");
    Item("02", 4, "Kerb", "3", "m", "12");
    Item("03", 4, "Fee", "5", "%", "40");
    Item("04", 4, "Sundries", "1", "m", "inc");
    reportfx::WorkbookStepsFake hooks;
    QStringList sheets;
    // The fake does what the run expects of this step: it adds and activates a sheet, reports its
    // name, and sets the first row and the step. From row 4 by 2, the items fall on rows 4, 6, 8
    // and 10.
    hooks.newSectionSheet = [&sheets](ReportRunState& r, const QString& name) {
        excel::Worksheet* s = ExcelApp->ActiveWorkbook()->AppendSheet("01-" + name);
        s->Activate();
        sheets << name;
        r.NewSheetName = s->Name();
        r.XLCurrentRow = 4;
        r.XLRowIncrement = 2;
        return 0;
    };
    Service<BillWorkbookSteps>::Install(&hooks);
    Start("Preview + Excel", {"chkRate2", "chkCollSumm1", "chkIncludePrimaryCode"});
    ASSERT_TRUE(run.ExcelSetUp());
    EXPECT_EQ(sheets, QStringList{run.CurrentSort1Section->CurrName()});
    EXPECT_EQ(run.CurrentSort1Section->xlSheetName(), "01-" + run.CurrentSort1Section->CurrName());
    ASSERT_EQ(ExcelApp->ActiveWorkbook()->Count(), 1); // the blank starting sheet is gone
    Rows();
    const excel::Worksheet* sheet = ExcelApp->ActiveWorkbook()->Sheet(1);
    // An absent cell is returned as an empty one, so a check on it fails as an expectation and
    // does not follow a null pointer.
    auto cell = [&](int row, int column) {
        const excel::Cell* c = sheet->Find(row, column);
        return c ? *c : excel::Cell();
    };
    // Rate 1 in column 5, rate 2 in 6; their totals in 7 and 8.
    ASSERT_EQ(run.XLTotalColumns[1], 7);
    // A sum has no quantity on the sheet: its amount is written as the bill prices it, to the penny.
    EXPECT_EQ(cell(4, 7).value, QVariant(75.02));
    // The total 75.02 is a plain value, 0.5 x 150.03 = 75.015 rounded to the penny. No quantity is
    // on the sheet for a formula to use.
    EXPECT_TRUE(cell(4, 7).formula.isEmpty());
    EXPECT_EQ(cell(4, 7).Format().numberFormat, "#,##0.00");
    EXPECT_FALSE(cell(4, 8).HasContent());
    // Column 3 holds the quantity and column 6 the second rate, so at row 6 the formula multiplies
    // C6 by F6. It stays blank while column 4 is empty, and it is there before any second rate has
    // been given.
    EXPECT_EQ(cell(6, 8).formula, excel::R1C1ToA1("=IF(RC4=\"\",\"\",ROUND(RC3*RC6,2))", 6, 8));
    EXPECT_EQ(cell(6, 8).Format().numberFormat, "#,##0.00");
    EXPECT_EQ(cell(6, 7).formula, excel::R1C1ToA1("=IF(RC4=\"\",\"\",ROUND(RC3*RC5,2))", 6, 7));
    // A percentage item divides by 100 inside the rounding, so only the final amount is rounded.
    EXPECT_EQ(cell(8, 7).formula, excel::R1C1ToA1("=IF(RC4=\"\",\"\",ROUND(RC3*RC5/100,2))", 8, 7));
    EXPECT_FALSE(cell(10, 7).HasContent()); // a measured item at "inc"
    // The primary code goes to column 26, far to the right of the priced columns.
    EXPECT_EQ(cell(10, 26).value, QVariant("04"));
    EXPECT_EQ(sheet->RowHeightAt(5), 15);
    // Four items at two rows each, from row 4, leave the next one at 4 + 4 x 2 = 12.
    EXPECT_EQ(run.XLCurrentRow, 12);
}

} // namespace

// The outputs of whole runs through the test driver, as Print runs them.
class RunOutputsDriven : public ::testing::Test {
protected:
    void SetUp() override {
        // The driver gets a configuration made for this test, and the bill is then created by the
        // driver itself from it.
        config = testsupport::PrivateConfig(dir);
        ASSERT_FALSE(config.isEmpty());
        ASSERT_EQ(testsupport::RunDvtool({"new-bill", bill, config}, dir.path()).exitCode, 0);
        jet::ConnectionPtr t = reportfx::NewTemplate(templ, reportfx::DistinctLevels());
        for (const char* s :
             {"UPDATE Levels SET LinesBefore = 0, LinesAfter = 0",
              "INSERT INTO Columns (Name, [Value]) VALUES ('2', '3'), ('3', '17')",
              "INSERT INTO ColContents (Name, [Value]) VALUES ('2', 'Description'), ('3', 'Quantity')"})
            testsupport::Exec(t, s);
        t->Close();
        jet::ConnectionPtr b = testsupport::Open(bill);
        // The row between the two items is a page break. It is there to give the run a second page
        // and must not come out as an item.
        const QVariantList rows[] = {{"01", "Brick wall", "m2", "2.5"},
                                     {"02", "[PAGE BREAK]", "", ""},
                                     {"03", QString::fromUtf8("Block wall m²"), "m2", "4"}};
        for (const QVariantList& r : rows)
            testsupport::Exec(
                b,
                "INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, Quantity, "
                "[Actual Quantity], Element, UID) VALUES (?, 4, ?, ?, ?, ?, 'E1~Walls', 0)",
                {r[0], r[1], r[2], r[3], r[3]});
        // The bill is closed before the driver opens it.
        b->Close();
    }
    // The caller's values come after the common ones, each as a control name with its text;
    // "file=" answers the save dialog.
    testsupport::DvtoolResult Report(const QStringList& values) {
        return testsupport::RunDvtool(QStringList({"report", bill, templ, config, "txtSectionText=1",
                                                   "txtReportHeading=Main Works", "txtProjReference=R-7"}) +
                                          values,
                                      dir.path());
    }
    static QByteArray Read(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // The folder has to be declared before the paths below, because their initialisers call it and
    // members are initialised in the order of declaration.
    testsupport::TempDir dir;
    QString config;
    QString bill = dir.file("job.dvp");
    QString templ = dir.file("t.dvt");
};

TEST_F(RunOutputsDriven, CiteRunSortedByElement) {
    // The collection's label ends at the description's right edge, on the paper.
    testsupport::Exec(testsupport::Open(templ),
                      "INSERT INTO tblGeneral (Name, [Value]) VALUES ('col2width', '12')");
    ASSERT_EQ(
        testsupport::RunDvtool(
            {"sql", bill, "INSERT INTO tblOptions (Name, [Value]) VALUES ('sort1', 'Element')"}, dir.path())
            .exitCode,
        0);
    const testsupport::DvtoolResult r =
        Report({"cboOutputOption=Preview + CITE", "chkCollSumm1=1", "file=" + dir.file("boq")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray bytes = Read(dir.file("boq.ebq"));
    QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.takeLast(), "");
    for (QByteArray& l : lines) {
        ASSERT_TRUE(l.endsWith('\r'));
        l.chop(1);
    }
    const QByteArray indent(13, ' '), gap(12, ' '), blank(127, ' ');
    ASSERT_GE(lines.size(), 27);
    EXPECT_EQ(lines[1], indent + "CFR=boq.ebq");
    EXPECT_EQ(lines[6], indent + "QSR=R-7");
    EXPECT_EQ(lines[7], indent + "QSN=Main Works");
    EXPECT_EQ(lines.mid(12, 5),
              QList<QByteArray>({"\f", "1" + gap + "Main Works", blank, "2" + gap + "Walls", blank}));
    // Item records of the level + 3, each followed by a blank record; a form feed for the new page.
    EXPECT_EQ(lines[17].left(23), "7" + gap + "Brick wall");
    // The quantity takes 11 characters from offset 64 and is right-aligned: eight blanks and then
    // 2.5.
    EXPECT_EQ(lines[17].mid(64, 11), "        2.5");
    EXPECT_EQ(lines[18], blank);
    // The page break row turns into this form feed and has no record of its own.
    EXPECT_EQ(lines[19], "\f");
    EXPECT_EQ(lines[20].left(26), "7" + gap + "Block wall m2");
    EXPECT_EQ(lines[21], blank);
    // Counting from the end keeps this check free of what may stand between the last item and the
    // trailer. The total is again 2.5 + 4.
    EXPECT_EQ(lines.mid(lines.size() - 7),
              QList<QByteArray>({"\f", indent + "END OF BOQ", indent + "QHT=6.5", indent + "RHT=0",
                                 indent + "EHT=0", indent + "END OF FILE", "\f"}));
}

TEST_F(RunOutputsDriven, ChosenNamesAnAbortAndACancelledTextDialog) {
    // The folder must exist beforehand, because a name in a folder that is not there is refused.
    QDir().mkpath(dir.file("bills/v1.2"));
    const QStringList cases[] = {
        {"boq", "boq.ebq"}, {"boq.txt", "boq.ebq"}, {"bills/v1.2/boq", "bills/v1.2/boq.ebq"}};
    for (const QStringList& c : cases) {
        // Two of the names lead to boq.ebq, so the file is removed first and each run has to write
        // it itself.
        QFile::remove(dir.file(c[1]));
        const testsupport::DvtoolResult r =
            Report({"cboOutputOption=Preview + CITE", "file=" + dir.file(c[0])});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(Read(dir.file(c[1])).contains("VER=CITE42")) << c[0].toStdString();
    }
    const QByteArray earlier = Read(dir.file("boq.ebq"));
    const testsupport::DvtoolResult aborted =
        Report({"cboOutputOption=Preview + CITE", "file=" + dir.file("boq.ebq"), "abort=1"});
    // The aborted run shows no preview, the earlier file keeps its bytes, and the listing proves
    // that no working file stays next to it.
    EXPECT_EQ(aborted.out, "no preview\n");
    EXPECT_EQ(Read(dir.file("boq.ebq")), earlier);
    EXPECT_EQ(QDir(dir.path()).entryList({"boq*"}), QStringList{"boq.ebq"});

    // With no "file=" value the save dialog counts as cancelled. The run still succeeds and prints
    // its rows as a preview, without a text file.
    const testsupport::DvtoolResult plain = Report({"cboOutputOption=Preview + Text File"});
    EXPECT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    EXPECT_TRUE(plain.out.contains("Brick wall"));
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.txt"}).isEmpty());
}

TEST_F(RunOutputsDriven, PdfFileBesideTheBill) {
    testsupport::DvtoolResult r = Report({"cboOutputOption=Preview + PDF File"});
    // Without the fonts folder the run stops before the document, so there is no preview either.
    EXPECT_EQ(r.out, "no preview\n");
    EXPECT_TRUE(r.err.contains("You are missing the PDF fonts folder.")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.file("job.pdf")));

    QDir().mkpath(dir.file("Fonts"));
    for (const QString face : {"Helvetica", "Helvetica-Bold", "Times-Roman"})
        QFile::copy(testsupport::BinaryDir() + "/bin/Fonts/" + face + ".afm",
                    dir.file("Fonts/" + face + ".afm"));
    // With the fonts in place a plain preview must still write no PDF; only the output option asks
    // for one.
    r = Report({"cboOutputOption=Preview"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.file("job.pdf")));
    r = Report({"cboOutputOption=Preview + PDF File"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_TRUE(QFile::exists(dir.file("job.pdf")));
    QProcess check;
    // qpdf checks the file's structure and ends with 0 if it finds nothing wrong. It and pdftotext
    // have to be installed, or the waits below fail.
    check.start("qpdf", {"--check", dir.file("job.pdf")});
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();
    QProcess text;
    // The dash sends the extracted text to standard output.
    text.start("pdftotext", {dir.file("job.pdf"), "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString found = text.readAllStandardOutput();
    EXPECT_TRUE(found.contains("Brick wall") && found.contains("Block wall")) << found.toStdString();
}

TEST_F(RunOutputsDriven, DescriptionsInEveryScriptComeBackFromThePdfAndTheTextFile) {
    const QStringList descriptions = {
        QString::fromUtf8("Σκυρόδεμα θεμελίων"),      QString::fromUtf8("Бетон фундаментов"),
        QString::fromUtf8("יציקת בטון ליסודות"),      QString::fromUtf8("งานคอนกรีตฐานราก"),
        QString::fromUtf8("基础混凝土浇筑"),          QString::fromUtf8("नींव के लिए कंक्रीट"),
        QStringLiteral("Excavation to reduce levels")};
    jet::ConnectionPtr b = testsupport::Open(bill);
    // The codes run from 10 to 16, so these rows follow the 01 to 03 of SetUp and do not collide
    // with them.
    for (int i = 0; i < descriptions.size(); ++i)
        testsupport::Exec(b,
                          "INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, Quantity, "
                          "[Actual Quantity], Element, UID) VALUES (?, 4, ?, 'm3', '3', '3', 'E1~Walls', 0)",
                          {QString("1%1").arg(i), descriptions[i]});
    b->Close();
    QDir().mkpath(dir.file("Fonts"));
    for (const QString face : {"Helvetica", "Helvetica-Bold", "Times-Roman"})
        QFile::copy(testsupport::BinaryDir() + "/bin/Fonts/" + face + ".afm",
                    dir.file("Fonts/" + face + ".afm"));
    testsupport::DvtoolResult r = Report({"cboOutputOption=Preview + PDF File"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The preview holds the same texts as the PDF.
    for (const QString& d : descriptions)
        EXPECT_TRUE(r.out.contains(d)) << d.toStdString() << "\n" << r.out.toStdString();
    QProcess check;
    check.start("qpdf", {"--check", dir.file("job.pdf")});
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();
    QProcess text;
    // The encoding is named so that the text comes back as UTF-8 whatever the tool would choose by
    // default.
    text.start("pdftotext", {"-enc", "UTF-8", dir.file("job.pdf"), "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString found = QString::fromUtf8(text.readAllStandardOutput());
    // The texts are looked up word by word, because the extracted text may break a description
    // over lines or space it differently.
    for (const QString& d : descriptions)
        for (const QString& word : d.split(u' '))
            EXPECT_TRUE(found.contains(word)) << word.toStdString() << "\n" << found.toStdString();

    r = Report({"cboOutputOption=Preview + Text File", "file=" + dir.file("boq.txt")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray file = Read(dir.file("boq.txt"));
    // These descriptions do not all fit the code page, so the whole file is UTF-8 and begins with
    // the byte order mark.
    EXPECT_TRUE(file.startsWith("\xEF\xBB\xBF"));
    for (const QString& d : descriptions)
        EXPECT_TRUE(file.contains(d.toUtf8())) << d.toStdString();
    EXPECT_TRUE(file.contains("Brick wall"));
}

TEST_F(RunOutputsDriven, FlatTableRowsFollowTheSetting) {
    // The settings folder is switched to the one the driver will read, just long enough to store
    // the value, and then set back for this process.
    settings::SetStoreFolder(dir.file("settings/Dunvary"));
    SaveSetting("Defaults", "XlInc", "2");
    settings::SetStoreFolder(QString());
    const testsupport::DvtoolResult r = Report({"cboOutputOption=Preview + Excel (Unformatted)"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList rows;
    // A cell line holds tab-separated parts: the sheet, the row, the column, the text and the
    // format. Field 3 is the column and field 2 the row, so this collects the filled rows of
    // column 1.
    for (const QString& line : r.out.split('\n'))
        if (line.startsWith("cell\t") && line.section('\t', 3, 3) == "1") rows << line.section('\t', 2, 2);
    // The heading is in row 1 and the two items are in 2 and 5, two empty rows apart. The page
    // break row takes no place in the table.
    EXPECT_EQ(rows, QStringList({"1", "2", "5"}));
    EXPECT_TRUE(r.out.contains("cell\tSheet1\t1\t1\tBill\tGeneral\n")) << r.out.toStdString();
}
