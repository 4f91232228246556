/*
 * Checks what the dp calls record, without drawing a page, and how text is wrapped and measured.
 * While a handle is open, OpenDocument gives its document, and Dump lists the pages and operations
 * in order as plain lines; dpEndDoc closes the handle, after which the fixture holds the document
 * in ended and the mode in endMode. Calls on a handle that names no open document return -1 and
 * record nothing. The WrapLines and TextWidthCm tests need no document and call the layout
 * functions directly.
 */
#include "PrintTestSupport.h"
#include "TestSupport.h"

#include "platform/ui/ScriptedAnswers.h"

using printtest::EngineTest;

TEST_F(EngineTest, TwoPageDocumentRecordsExactlyItsOperations) {
    testsupport::TempDir dir;
    ASSERT_TRUE(printtest::WritePicture(dir.file("logo.png")));

    const int h = StartA4(false, "Bill");
    ASSERT_GT(h, 0);
    EXPECT_EQ(dpSetEMailOptions(h, "", "", "", "", "Bill of Quantities", "", 1, 0), 0);
    // The first picture gets number 1; 0 is the answer for a file that could not be added.
    const int picture = dpAddGraphic(h, dir.file("logo.png"));
    EXPECT_EQ(picture, 1);
    dpFont(h, 1, 12, 0, "Arial");
    dpText(h, 3, 4, 2, "Hello");
    dpLine(h, 1, 5, 20, 5, 1, 0);
    dpDrawGraphic(h, picture, 15, 1, 19, 3);
    EXPECT_EQ(dpNewPage(h, 9, 1, -2), 0);
    dpFont(h, 0, 8, 0, "Arial");
    dpText(h, 2.54, 1.27, 0, "Second page");
    dpSetAttachExt(h, "DVX");
    EXPECT_EQ(dpEndDoc(h, 4), 0);

    ASSERT_TRUE(ended);
    EXPECT_EQ(endMode, 4);
    EXPECT_EQ(ended->Dump(), QStringList({"page 1 A4 portrait", "font 1 12 0 Arial", "text 3 4 2 Hello",
                                          "line 1 5 20 5 1 0", "picture 1 15 1 19 3", "page 2 A4 landscape",
                                          "font 0 8 0 Arial", "text 2.54 1.27 0 Second page"}));
    // A page draws on its own: the second page starts in the font the first one ended with.
    EXPECT_EQ(ended->Pages()[1].startFont, (print::PrintFont{"Arial", 12, 1, 0}));
    EXPECT_EQ(ended->Title(), "Bill");
    EXPECT_EQ(ended->Mail().subject, "Bill of Quantities");
    EXPECT_EQ(ended->AttachExt(), "DVX");
    // The handle is closed by the end.
    EXPECT_EQ(print::OpenDocument(h), nullptr);
    EXPECT_EQ(dpText(h, 1, 1, 0, "late"), -1);
}

TEST_F(EngineTest, ManyTextsLongAndEmptyOnesKeepTheirCharactersAndFontsAcrossPages) {
    const int h = StartA4();
    QStringList expected{"page 1 A4 portrait"};
    // Each of these letters takes two bytes in UTF-8, so 9000 characters are 18000 bytes there;
    // the text must come back uncut.
    const QString longText(9000, u'\u00e9');
    for (int i = 0; i < 3000; ++i) {
        if (i == 1500) {
            dpNewPage(h, 9, 0, 0);
            expected << "page 2 A4 portrait";
        }
        const QString text = i == 700   ? longText
                             : i == 701 ? QString()
                             : i == 702 ? QString(300, u'x')
                             : i == 703 ? QString::fromUtf8("Größe £")
                                        : "Item " + QString::number(i);
        // Style and name repeat every 6 rounds, so rounds 0 and 6 both ask for Courier in style 0.
        dpFont(h, i % 2, 10, 0, i % 3 ? "Arial" : "Courier");
        dpText(h, 1, 2, 0, text);
        expected << QString("font %1 10 0 %2").arg(i % 2).arg(i % 3 ? "Arial" : "Courier")
                 << "text 1 2 0 " + text;
    }
    const print::PrintDocument* doc = print::OpenDocument(h);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->Dump(), expected);
    // Each round adds a font and then a text, so round i sits at 2i and 2i + 1: index 12 is the
    // font of round 6, and 1401 is the text of round 700.
    const auto& ops = doc->Pages()[0].ops;
    const auto* first = std::get_if<print::FontOp>(&ops[0]);
    const auto* seventh = std::get_if<print::FontOp>(&ops[12]);
    ASSERT_TRUE(first && seventh);
    EXPECT_EQ(first->font, seventh->font); // one copy of a font used again
    EXPECT_EQ(doc->Text(std::get<print::TextOp>(ops[1401])), longText);
}

TEST_F(EngineTest, CallsOnAHandleThatNamesNoDocumentDrawNothing) {
    const int h = StartA4();
    ASSERT_GT(h, 0);
    // The report's item record selects its font on handle 0.
    EXPECT_EQ(dpFont(0, 3, 9, 0, "Arial"), -1);
    EXPECT_EQ(dpText(0, 1, 1, 0, "x"), -1);
    EXPECT_EQ(dpLine(-1, 0, 0, 1, 1, 1, 0), -1);
    EXPECT_EQ(dpWrapText(0, 1, 1, 5, 29, 0.49, "x"), -1);
    EXPECT_EQ(dpNewPage(h + 1000, 9, 0, -2), -1);
    EXPECT_EQ(dpEndDoc(0, 4), -1);
    // A refused dpEndDoc ends no document, so the fixture is not told of any.
    EXPECT_FALSE(ended);

    ASSERT_NE(print::OpenDocument(h), nullptr);
    // The refused calls must not fall through to the one document that is open.
    EXPECT_EQ(print::OpenDocument(h)->Dump(), QStringList({"page 1 A4 portrait"}));
    dpEndDoc(h, 0);
    EXPECT_EQ(endMode, 0);
}

TEST_F(EngineTest, OpenDocumentsHaveTheirOwnHandlesAndPages) {
    const int a = StartA4(false, "A");
    const int b = StartA4(true, "B");
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_NE(a, b);
    dpText(a, 1, 1, 0, "to a");
    dpText(b, 2, 2, 1, "to b");
    EXPECT_EQ(print::OpenDocument(a)->Dump(), QStringList({"page 1 A4 portrait", "text 1 1 0 to a"}));
    EXPECT_EQ(print::OpenDocument(b)->Dump(), QStringList({"page 1 A4 landscape", "text 2 2 1 to b"}));
    dpEndDoc(a, 0);
    dpEndDoc(b, 0);
}

TEST_F(EngineTest, FailedStartGivesAHandleOfZeroOrLessThatIsReportedWithIt) {
    const int h = dpStartDoc(0, "Bill", "", 1, 99, 0, -1, 140); // not a paper the engine knows
    EXPECT_LE(h, 0);
    ui::ScriptedAnswers answers;
    answers.Expect("Error initializing the document:", ui::vbOK);
    // True means that a box was shown for a handle of zero or less; a good handle gives false.
    EXPECT_TRUE(print::ReportStartFailure(h));
    ASSERT_EQ(answers.Log().size(), 1);
    EXPECT_EQ(answers.Log()[0].prompt, "Error initializing the document:" + QString::number(h));
    EXPECT_EQ(answers.Log()[0].buttons, ui::vbOKOnly);
    EXPECT_EQ(answers.Log()[0].title, "Dunvary");

    // A good handle asks nothing.
    EXPECT_FALSE(print::ReportStartFailure(7));
}

TEST(StartFailureText, NumberFollowsTheTextInEitherForm) {
    struct Case {
        int handle;
        // The signed form keeps a place for the sign: 0 gets a blank there, -2 its minus.
        bool signedForm;
        const char* text;
    } cases[] = {{0, false, "Error initializing the document:0"},
                 {-1, false, "Error initializing the document:-1"},
                 {0, true, "Error initializing the document: 0"},
                 {-2, true, "Error initializing the document:-2"}};
    for (const Case& c : cases)
        EXPECT_EQ(print::StartFailureText(c.handle, c.signedForm), c.text) << c.handle;
}

TEST_F(EngineTest, PictureThatIsNotAnImageIsNotAdded) {
    testsupport::TempDir dir;
    QFile notImage(dir.file("notes.jpg"));
    ASSERT_TRUE(notImage.open(QIODevice::WriteOnly));
    notImage.write("plain text, not a picture");
    // Closing writes out the buffered bytes, so dpAddGraphic finds the text in the file and not an
    // empty one.
    notImage.close();

    const int h = StartA4();
    EXPECT_EQ(dpAddGraphic(h, dir.file("notes.jpg")), 0);
    EXPECT_EQ(dpAddGraphic(h, dir.file("missing.jpg")), 0);
    EXPECT_EQ(dpDrawGraphic(h, 0, 1, 1, 2, 2), -1);
    // The failed adds used up no number, so 1 names no picture either.
    EXPECT_EQ(dpDrawGraphic(h, 1, 1, 1, 2, 2), -1);
    EXPECT_EQ(print::OpenDocument(h)->Dump(), QStringList({"page 1 A4 portrait"}));
    dpEndDoc(h, 0);
}

// The dimension report wraps a description from 8.89 to 15.5 cm, bottom 29.0, pitch 0.49, then asks how many
// lines it took.
TEST_F(EngineTest, WrapTextWritesWholeWordsThatFitAndCountsTheLines) {
    const int h = StartA4();
    dpFont(h, 0, 8, 0, "Arial");
    const QString text = printtest::LongDescription();
    // The column is 15.5 - 8.89 = 6.61 cm wide. From 5 cm down to the bottom at 29.0 there is room
    // for 49 lines at this pitch, the last at 28.52.
    const int n = dpWrapText(h, 8.89, 5, 15.5, 29.0, 0.49, text);
    EXPECT_GT(n, 2);
    EXPECT_EQ(dpWrapCount(h), n);

    const auto& ops = print::OpenDocument(h)->Pages()[0].ops;
    const auto* ref = std::get_if<print::WrapTextRef>(&ops.back());
    ASSERT_NE(ref, nullptr);
    const print::WrapTextOp* wrap = &**ref;
    ASSERT_EQ(wrap->lines.size(), n);
    EXPECT_EQ(wrap->lines.join(' '), text);
    const print::PrintFont font{"Arial", 8, 0, 0};
    const QStringList words = text.split(' ');
    // Counts the words used so far, so words[used] is the first word of the next line: after a
    // first line of 5 words it is words[5].
    int used = 0;
    for (int i = 0; i < n; ++i) {
        const QString& line = wrap->lines[i];
        EXPECT_LE(print::TextWidthCm(line, font), 15.5 - 8.89) << line.toStdString();
        used += static_cast<int>(line.split(' ').size());
        // Greedy: the next word would not have fitted.
        if (i + 1 < n) {
            EXPECT_GT(print::TextWidthCm(line + ' ' + words[used], font), 15.5 - 8.89);
        }
    }
    dpEndDoc(h, 0);
}

TEST_F(EngineTest, WrapTextLeavesOutLinesAtOrBelowTheBottom) {
    const int h = StartA4();
    const QString fiveLines = "one\ntwo\nthree\nfour\nfive";
    EXPECT_EQ(dpWrapText(h, 1, 28.5, 10, 29.0, 0.49, fiveLines), 2); // 28.5 and 28.99
    EXPECT_EQ(dpWrapCount(h), 2);
    // A line is written only when its top is above the bottom: in the call before, a third line
    // would be at 29.48, and here the first is at 29.0 exactly. The count must then drop to 0 and
    // not keep the earlier 2.
    EXPECT_EQ(dpWrapText(h, 1, 29.0, 10, 29.0, 0.49, fiveLines), 0);
    EXPECT_EQ(dpWrapCount(h), 0);
    EXPECT_EQ(dpWrapText(h, 1, 2, 10, 29.0, 0.49, fiveLines), 5);
    dpEndDoc(h, 0);
}

// The table holds these rules: an empty text still gives one line; a CR, an LF or the pair each
// end a line once; blanks at the end of a line are dropped and those at the start of the text
// kept; and a width of 0 turns wrapping off.
TEST(WrapLines, BreaksAsAMultiLineTextBoxDoes) {
    const print::PrintFont font{"Arial", 10, 0, 0};
    const QString longWord(200, 'W');
    struct Case {
        QString text;
        double width;
        QStringList lines;
    } cases[] = {
        {"", 5, {""}},
        {"a\r\nb", 5, {"a", "b"}},
        {"a\rb\nc", 5, {"a", "b", "c"}},
        {"a\n\nb", 5, {"a", "", "b"}},
        {"word   ", 5, {"word"}},
        {"  indented", 5, {"  indented"}},
        {"one two three four five six seven eight", 0, {"one two three four five six seven eight"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(print::WrapLines(c.text, font, c.width), c.lines) << c.text.toStdString();

    // A word wider than the line is broken between characters, every piece fitting.
    const QStringList pieces = print::WrapLines(longWord, font, 2);
    EXPECT_GT(pieces.size(), 3);
    EXPECT_EQ(pieces.join(""), longWord);
    for (const QString& p : pieces) {
        // An empty piece would mean a break that took no character with it.
        EXPECT_FALSE(p.isEmpty());
        EXPECT_LE(print::TextWidthCm(p, font), 2.0);
    }
    // A narrower column never takes fewer lines; a bigger font never fewer either.
    const QString text = printtest::LongDescription();
    EXPECT_GE(print::WrapLines(text, font, 4).size(), print::WrapLines(text, font, 8).size());
    EXPECT_GE(print::WrapLines(text, {"Arial", 12, 1, 0}, 6).size(), print::WrapLines(text, font, 6).size());
}

// An output's own measure, here every character a tenth of an inch at 10 points: 2.6 cm hold ten of them.
double TenthOfAnInchACharacter(QStringView text, const print::PrintFont& font) {
    // Works in 72nds of an inch, so a tenth of an inch is 7.2 and 2.6 cm is 73.7, which holds 10.2
    // characters at 10 points and 5.1 at 20. Counting code points makes an emoji one character,
    // though it takes two units in a QString.
    return 7.2 * double(text.toString().toUcs4().size()) * font.size / 10;
}

TEST(WrapLines, MeasuresEveryScriptWithTheOutputsMeasureWhenOneIsGiven) {
    const print::PrintFont font{"Arial", 10, 0, 0};
    const struct {
        QString text;
        QStringList lines;
    } cases[] = {
        {"iiii WWWW mmmm", {"iiii WWWW", "mmmm"}},
        {"абвг дежз ийкл", {"абвг дежз", "ийкл"}},
        {"基礎工事における掘削及び埋戻し", {"基礎工事における掘削", "及び埋戻し"}},
        {"iii \U0001F6A7\U0001F6A7 mmm\nabc", {"iii \U0001F6A7\U0001F6A7 mmm", "abc"}},
    };
    // With ten characters to a line, "iiii WWWW" is 9 and another word makes 14. The Japanese text
    // has no blanks and breaks between characters after its tenth. The line with the two emoji is
    // exactly 10 code points, though 12 QString units, and fits.
    for (const auto& c : cases) {
        EXPECT_EQ(print::WrapLines(c.text, font, 2.6, &TenthOfAnInchACharacter), c.lines)
            << c.text.toStdString();
        EXPECT_EQ(print::WrapLineCount(c.text, font, 2.6, &TenthOfAnInchACharacter), c.lines.size())
            << c.text.toStdString();
    }
    // Twice the size, half the characters.
    EXPECT_EQ(print::WrapLines("abcde fghij", {"Arial", 20, 0, 0}, 2.6, &TenthOfAnInchACharacter),
              QStringList({"abcde", "fghij"}));
}

TEST(WrapLines, BreaksWhereTheGreedyWrapBreaks) {
    // Narrow and wide letters (where single advances guess badly), runs of blanks, leading blanks, words
    // longer than the line, letters outside Latin-1 and a glyph the font lacks.
    const QStringList texts = {
        printtest::LongDescription(),
        "iiii iiiiiiii iii WWWW WWWWWWW MMM iiiiiiiiiiiiiiii lll WWWWWWWWWWWWWWWWWWWWWWWW mmm ii",
        "   leading   blanks    and   runs   of   blanks   between     words   ",
        "Supply and fix 25 × 50 mm sawn softwood battens @ 400 mm centres; Ø 12 mm rods — Ωmega αβγ 漢字 ok",
        QString(120, 'W') + " then " + QString(90, 'i'),
        "AVA To Ty Wa kerned pairs: AV AV AV WAW LT LY P. F, To, Te, Yo,",
        "AVAVAVAVAVAV TYTYTYTYTY AVAVAVAVAVAVAVAV LTLTLTLTLT AVAVAVAV WAWAWAWAWA AVAVAVAVAVAVAVAVAV TaTaTaTa",
        "official fluffy affidavit efficient baffled waffle offfifl ffiffiffiffiffiffiffiffiffiffiffiffi "
        "e\u0301e\u0301",
    };
    // One font with kerning, where a line is narrower than its letters side by side.
    const QList<print::PrintFont> fonts = {{"Arial", 10, 0, 0},
                                           {"Arial", 8, print::kBold, 0},
                                           {"Times New Roman", 12, print::kItalic, 0},
                                           {"DejaVu Sans", 10, 0, 0}};
    // GreedyLines is the yardstick, and WrapLines must agree with it line for line, so a quicker
    // way to find the breaks may not move any. The widths run from 0.2 cm, narrower than a W at 10
    // points, to 15.95 cm, which gives 36 widths for each font and text.
    for (const print::PrintFont& font : fonts)
        for (const QString& text : texts)
            for (double width = 0.2; width < 16; width += 0.45)
                EXPECT_EQ(print::WrapLines(text, font, width), printtest::GreedyLines(text, font, width))
                    << text.toStdString() << " at " << width << " cm in " << font.name.toStdString();
}

// A figure (digits, separators, blanks, a sign, brackets) is as wide as shaping it whole makes it, to the
// last unit, in fonts that kern digits and in any size and style: a report fits every figure it sets by
// this width.
TEST(TextWidthCm, AFigureIsAsWideAsShapingItWhole) {
    // Every digit beside every other and beside each separator, sign and bracket.
    QString digits;
    // Writes out the 100 pairs from 00 to 99 as one string of 200 digits.
    for (char a = '0'; a <= '9'; ++a)
        for (char b = '0'; b <= '9'; ++b)
            digits += QString(QChar(a)) + QChar(b);
    QStringList figures = {digits,
                           "1,234,567,890.12",
                           "-0.05",
                           "(1.234.567,89)",
                           "12 345 678,90",
                           QString("9\u00a0999,-7"),
                           "1'111'111.11",
                           "+7",
                           "0",
                           ""};
    // For a comma and 5 this gives ",5,,": the sign stands before the digit, after it and beside
    // itself. The 8 signs and 10 digits make 80 figures.
    for (const char* around : {",", ".", "-", "(", ")", " ", "'", "+"})
        for (char d = '0'; d <= '9'; ++d)
            figures << QString(around) + QChar(d) + around + around;
    const QStringList families = {"Arial", "Times New Roman", "Courier New", "DejaVu Sans", "Noto Sans"};
    for (const QString& family : families)
        for (const double size : {4.0, 6.5, 9.0, 10.0, 13.0})
            for (const int style :
                 {0, int(print::kBold), int(print::kItalic), print::kBold + print::kItalic}) {
                const print::PrintFont font{family, size, style, 0};
                // The advance is in the units of MeasureMetrics, so it is divided by what one
                // centimetre is in them; 1e-9 leaves room for floating-point rounding only.
                const QFontMetricsF shaped = print::MeasureMetrics(font);
                for (const QString& figure : figures)
                    EXPECT_NEAR(print::TextWidthCm(figure, font),
                                shaped.horizontalAdvance(figure) / print::CmToMeasure(1), 1e-9)
                        << figure.toStdString() << " in " << family.toStdString() << " " << size << " "
                        << style;
            }
}
