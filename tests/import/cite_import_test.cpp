// The CITE import: levels and codes, the record groups of a file, the rows written to a new project, and
// files refused before anything is made.

#include "CiteFixture.h"
#include "DiskFullVfs.h"
#include "DocumentSupport.h"
#include "DvtoolRunner.h"
#include "import/CiteImport.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

using citefx::File;
using citefx::Record;

TEST(CiteLevel, TheFirstCharacterLessOneHeldToNoughtToFour) {
    const std::pair<const char*, const char*> cases[] = {{"1", "0"}, {"2", "1"}, {"4", "3"}, {"5", "4"},
                                                         {"9", "4"}, {"0", "0"}, {" ", "0"}, {"x", "0"}};
    for (const auto& [text, level] : cases)
        EXPECT_EQ(cite::LevelFromCite(text), level) << text;
    EXPECT_EQ(testsupport::RunDvtool({"cite-level", "5"}).out, "4\n");
}

TEST(CiteCodes, CountersMakeDottedCodesAndAnEmptyFirstCounterPrintsAsNoughtNought) {
    cite::LevelCodes codes;
    cite::IncrementLevelCode("4", codes, 1);
    EXPECT_EQ(cite::GetCode(codes, "4"), "00.010.010.010.01") << "an item before any heading";
    codes = {};
    ASSERT_EQ(cite::IncrementLevelCode("0", codes, 10), 0);
    EXPECT_EQ(cite::GetCode(codes, "0"), "01");
    cite::IncrementLevelCode("1", codes, 1);
    EXPECT_EQ(cite::GetCode(codes, "1"), "01.001");
    cite::IncrementLevelCode("4", codes, 1);
    cite::IncrementLevelCode("4", codes, 1);
    EXPECT_EQ(cite::GetCode(codes, "4"), "01.001.000.000.02");
    codes[0] = "B";
    EXPECT_EQ(cite::GetCode(codes, "0"), "B");
    cite::IncrementLevelCode("0", codes, 10);
    EXPECT_EQ(codes[0], "1") << "a code text counts as 0";
    codes[1] = "2147483647";
    EXPECT_EQ(cite::IncrementLevelCode("1", codes, 1), 6) << "counters are 32-bit";
}

TEST(CiteParse, GroupsContinuationsPageBreaksAndTheEnd) {
    const QStringList lines = {"header",
                               " \f ",
                               Record('1', "Substructure"),
                               "",
                               Record('9', "Mason's cut"),
                               Record('9', "and pointing", "7,25", "t", "88.5      90.00"),
                               " ",
                               "\f",
                               "",
                               Record('9', "Next page", "2", "m"),
                               "",
                               "\f",
                               Record('9', "Third page", "1", "nr"),
                               "x",
                               "END OF BOQ",
                               Record('9', "after the end", "1")};
    QString why;
    const auto groups = cite::ParseCite(lines, "f.ebq", &why);
    ASSERT_TRUE(groups) << why.toStdString();
    ASSERT_EQ(groups->size(), 4u);
    const cite::CiteGroup& g = (*groups)[1];
    EXPECT_EQ(g.level, "4");
    EXPECT_EQ(g.firstDescription, "Mason's cut");
    EXPECT_EQ(g.description, "Mason's cut and pointing");
    EXPECT_EQ(g.quantity, "7.25");
    EXPECT_EQ(g.units, "t");
    EXPECT_EQ(g.rate, "88.5") << "the first number of columns 82 to 91";
    EXPECT_EQ((*groups)[0].page, 1);
    EXPECT_EQ((*groups)[2].page, 2) << "the empty line after the form feed is passed over";
    EXPECT_EQ((*groups)[3].page, 3);

    // Form feeds in a row are an empty page: the records go on after them, and only "END OF BOQ" (anywhere
    // in a line) ends the file; without it nothing is imported.
    auto count = [&](const QStringList& body) {
        const auto gs = cite::ParseCite(body, "f.ebq", &why);
        return gs ? int(gs->size()) : -1;
    };
    EXPECT_EQ(count({"\f", Record('1', "A"), "", "\f", "\f", "", "\f", Record('1', "B"), "", "END OF BOQ"}),
              2);
    EXPECT_EQ(count({"\f", Record('1', "A"), "", "\f", "\f", Record('1', "B"), ""}), -1);
    EXPECT_TRUE(why.contains("ends before its END OF BOQ line")) << why.toStdString();
    EXPECT_EQ(count({"\f", Record('1', "A"), "", "see END OF BOQ here"}), 1);
    EXPECT_EQ(count({"\f", Record('1', "A"), Record('1', "swallowed"), "", "END OF BOQ"}), 1);
}

// This program's writer puts the rate at column 82; other writers leave 82 to 90 blank and use 91 to 95.
TEST(CiteParse, TheRateIsReadFromEitherLayout) {
    const std::pair<QString, const char*> cases[] = {{"12.5", "12.5"},
                                                     {"12.5     99.00", "12.5"},
                                                     {QString(9, ' ') + "37.25", "37.25"},
                                                     {QString(9, ' ') + "37.25999", "37.25"},
                                                     {QString(9, ' '), ""}};
    for (const auto& [rate, expected] : cases) {
        QString why;
        const auto groups =
            cite::ParseCite({"\f", Record('9', "Wall", "3", "m2", rate), "", "END OF BOQ"}, "f.ebq", &why);
        ASSERT_TRUE(groups) << why.toStdString();
        EXPECT_EQ((*groups)[0].rate, expected) << rate.toStdString();
    }
}

// An infinity or NaN would stop the bill's calculation check: the file is refused naming the line.
TEST(CiteParse, InfinitiesAndNaNsAreRefusedWithTheirLine) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"1e309", "", "the quantity \"1e309\""},
        {"nan", "", "the quantity \"nan\""},
        {"2", "1e309", "the rate \"1e309\""},
        {"2", "NaN", "the rate \"NaN\""},
    };
    for (const auto& [quantity, rate, named] : cases) {
        QString why;
        EXPECT_FALSE(cite::ParseCite({"\f", Record('1', "Heading"), "", Record('9', "Wall"),
                                      Record('9', "continued", quantity, "m2", rate), "", "END OF BOQ"},
                                     "f.ebq", &why));
        EXPECT_EQ(
            why,
            QString("The CITE file f.ebq, line 5: %1 is not a number; nothing was imported.").arg(named));
    }
}

TEST(CiteParse, AFileEndingBeforeItsEndLineIsRefusedNamingIt) {
    const QString expected = "The CITE file f.ebq ends before its END OF BOQ line; nothing was imported.";
    const QStringList cases[] = {
        {"header only, no form feed", Record('1', "A"), "", "END OF BOQ"},
        {"\f", Record('1', "A"), ""},
        {"\f", Record('1', "A"), Record('1', "no separator")},
        {"\f", Record('1', "A"), "", "\f"},
        {},
    };
    for (const auto& lines : cases) {
        QString why;
        EXPECT_FALSE(cite::ParseCite(lines, "f.ebq", &why)) << lines.join("|").toStdString();
        EXPECT_EQ(why, expected);
    }
}

// A device or a named pipe is no file to read (a pipe would wait for a writer without end); a file past the
// limit is refused by its size before it is read.
TEST(CiteFile, ADeviceAPipeOrAnOverLargeFileIsRefusedWithItsReason) {
    testsupport::TempDir dir;
    QFile big(dir.file("big.ebq"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize((128 << 20) + 1)); // sparse: no disk is used
    big.close();
    const QString pipe = dir.file("pipe.ebq");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const std::pair<QString, QString> cases[] = {
        {"/dev/zero", "it is not a regular file"},
        {pipe, "it is not a regular file"},
        {dir.file("big.ebq"), "it is larger than 128 MB"},
    };
    for (const auto& [path, reason] : cases) {
        QString why;
        EXPECT_FALSE(cite::ReadCiteFile(path, &why));
        EXPECT_EQ(why, "The CITE file " + path + " cannot be read: " + reason + ".");
    }
}

// The program's own file of a 100,000-item bill is 38.8 MB: one of 40 MB reads.
TEST(CiteFile, AFileOfTheLargestBillReads) {
    testsupport::TempDir dir;
    const QString record = citefx::Record('1', "Excavate trench for foundations not exceeding 2 m deep",
                                          "125.00", "m3", "12.50");
    const int count = int((40 << 20) / (record.size() + 4)) + 1; // each item a record and a blank line
    QStringList body;
    body.reserve(2 * count);
    for (int i = 0; i < count; ++i)
        body << record << QString();
    const QString path = dir.file("large.ebq");
    citefx::Write(path, citefx::File(body));
    ASSERT_GT(QFileInfo(path).size(), 40 << 20);
    QString why;
    const auto groups = cite::ReadCiteFile(path, &why);
    ASSERT_TRUE(groups) << why.toStdString();
    EXPECT_EQ(groups->size(), size_t(count));
}

struct CiteImportTest : ::testing::Test {
    citefx::Project project;

    std::vector<cite::ImportedRow> Import(const QByteArray& bytes, const jet::ConnectionPtr& library = {},
                                          int expectRc = 0) {
        const QString path = project.dir.file("bill.ebq");
        citefx::Write(path, bytes);
        QString why;
        const auto groups = cite::ReadCiteFile(path, &why);
        EXPECT_TRUE(groups) << why.toStdString();
        std::vector<cite::ImportedRow> rows;
        if (groups) {
            EXPECT_EQ(cite::ImportCite(*groups, library, &rows, &why), expectRc) << why.toStdString();
        }
        return rows;
    }
};

TEST_F(CiteImportTest, GroupsMadeElsewhereMeetTheSameRefusalOfInfinities) {
    for (const auto& [quantity, rate] : {std::pair{"1e309", "1"}, std::pair{"1", "-inf"}}) {
        cite::CiteGroup g{"4", "Wall", "Wall", quantity, "m2", rate};
        QString why;
        EXPECT_EQ(cite::ImportCite({g}, {}, nullptr, &why), 13) << quantity;
        EXPECT_TRUE(why.contains("is not a number")) << why.toStdString();
    }
    EXPECT_EQ(project.Rows("SELECT COUNT(*) FROM tblMainData"), QStringList{"0"});
}

TEST_F(CiteImportTest, HeadingsTakeCountersOrTheLibrarysCode) {
    jet::ConnectionPtr library;
    clsDBManagement cDBM;
    cDBM.CreateDescLibrary(project.dir.file("lib.dvl"));
    ASSERT_EQ(OpenConnection(library, project.dir.file("lib.dvl"), {}), 0);
    for (const char* row : {"'K',0,'Frame'", "'Q',1,'Substructure'"})
        ASSERT_EQ(library->Execute(QString("INSERT INTO tblMainData ([Primary Code],[Level],[Description]) "
                                           "VALUES (%1)")
                                       .arg(row)),
                  0);
    const auto rows = Import(File({Record('1', "Substructure"), "", Record('4', "Walls"), "",
                                   Record('9', "Brick wall", "10", "m2"), "", Record('1', "Frame"), "",
                                   Record('9', "Columns", "3", "nr"), ""}),
                             library);
    QStringList codes;
    for (const auto& r : rows)
        codes << r.code + " " + QString::number(r.level);
    EXPECT_EQ(codes,
              QStringList({"01 0", "01.000.000.001 3", "01.000.000.001.01 4", "K 0", "K.000.000.000.01 4"}));
    EXPECT_EQ(project.Rows("SELECT [Primary Code] FROM tblMainData ORDER BY ItemID"),
              QStringList({"01", "01.000.000.001", "01.000.000.001.01", "K", "K.000.000.000.01"}));
}

TEST_F(CiteImportTest, AnItemStoresItsQuantityDimensionRowAndPluggedRate) {
    const QByteArray file =
        File({Record('1', "Heading"), "", "\f", Record('9', "Filler", "1", "nr"), "", "\f", "",
              Record('9', "Mason's cut"),
              Record('9', QString("and %1pointing%2").arg(QChar(0x93), QChar(0x94)), "7,25", "t", "88.5"), "",
              Record('9', "Edge", "1.234.50", "m'", "12,5"), ""});
    const auto rows = Import(file);
    ASSERT_EQ(rows.size(), 4u);
    const qint32 id = rows[2].itemId;
    EXPECT_EQ(
        project.Rows(QString("SELECT Level, Description, Quantity, [Actual Quantity], Units, [Net Rate], "
                             "NetRateVal, Page FROM tblMainData WHERE ItemID = %1")
                         .arg(id)),
        QStringList{QString::fromUtf8("4|Mason's cut and \u201Cpointing\u201D|7.25|7.25|t|88.5|88.5|0003")});
    EXPECT_EQ(project.Rows(QString("SELECT A, B, C, TimesIn, TimesInVal, OrderNo FROM tblCalculations WHERE "
                                   "ItemID = %1")
                               .arg(id)),
              QStringList{"1|1|1|7.25|7.25|1"});
    EXPECT_EQ(project.Rows(QString("SELECT BuyRate, ResID FROM tblRates WHERE BillID = %1").arg(id)),
              QStringList{QString("88.5|%1").arg(id + 15000)});
    // A quantity that is not a plain number times in by its leading number; units keep their quote.
    const qint32 edge = rows[3].itemId;
    EXPECT_EQ(project.Rows(QString("SELECT Units, Quantity FROM tblMainData WHERE ItemID = %1").arg(edge)),
              QStringList{"m'|1"});
    EXPECT_EQ(
        project.Rows(QString("SELECT TimesIn, TimesInVal FROM tblCalculations WHERE ItemID = %1").arg(edge)),
        QStringList{"1.234|1.234"});
    EXPECT_EQ(project.Rows("SELECT COUNT(*) FROM tblCalculations"), QStringList{"3"});
    EXPECT_EQ(project.Rows("SELECT COUNT(*) FROM tblRates"), QStringList{"2"});
}

TEST_F(CiteImportTest, ARefusedStatementLeavesTheProjectEmpty) {
    ASSERT_EQ(project.con()->Execute("DROP TABLE tblCalculations"), 0);
    Import(File({Record('1', "Heading"), "", Record('9', "Item", "2", "m"), ""}), {}, jet::kErrNoTable);
    EXPECT_EQ(project.Rows("SELECT COUNT(*) FROM tblMainData"), QStringList{"0"});
}

TEST(CiteDvtool, ImportsIntoANewProjectOrRefusesLeavingNone) {
    testsupport::TempDir dir;
    // A configuration of its own: an open database is locked against other programs, other tests among them.
    upgradefx::UseConfig(dir.path() + "/Config/");
    upgradefx::ReleaseConfig();
    const QString config = "config=" + dir.path() + "/Config/config.dvc";
    const QByteArray file =
        File({Record('1', "Substructure"), "", Record('9', "Mason's cut", "7,25", "t", "88.5"), ""});
    citefx::Write(dir.file("a.ebq"), file);
    auto r = testsupport::RunDvtool({"import-cite", dir.file("a.ebq"), dir.file("a.dvp"), config});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "01\t0\tSubstructure\t\t\t0001\n01.000.000.000.01\t4\tMason's cut\t7.25\tt\t0001\n");

    citefx::Write(dir.file("cut.ebq"), file.left(file.indexOf("END OF")));
    r = testsupport::RunDvtool({"import-cite", dir.file("cut.ebq"), dir.file("cut.dvp"), config});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("The CITE file " + dir.file("cut.ebq") +
                               " ends before its END OF BOQ line; nothing was imported."))
        << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.file("cut.dvp")));
}

} // namespace

namespace {

// Exponent forms and residues as other programs write them: each item keeps the number through the
// calculation check, stored as plain decimals; a number too large to be stored exactly, or an infinity in
// an older runtime's spelling, refuses the file naming its line.
TEST(CiteNumbers, ExponentsAndResiduesComeInAsPlainDecimals) {
    testsupport::TempDir dir;
    upgradefx::UseConfig(dir.path() + "/Config/");
    upgradefx::ReleaseConfig();
    const QString config = "config=" + dir.path() + "/Config/config.dvc";
    citefx::Write(dir.file("e.ebq"), File({Record('9', "Residue", "-1.1102e-16", "m2", "10"), "",
                                           Record('9', "Wall", "2E+1", "m2", "1e1"), "",
                                           Record('9', "Tie", "-1e-05", "kg", "2.5E+3"), "",
                                           Record('9', "Slab", "12.50", "m2", "1e-02"), ""}));
    auto r = testsupport::RunDvtool({"import-cite", dir.file("e.ebq"), dir.file("e.dvp"), config});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = testsupport::RunDvtool({"check", dir.file("e.dvp")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString() << r.out.toStdString();
    jet::ConnectionPtr con = testsupport::Open(dir.file("e.dvp"));
    EXPECT_EQ(testsupport::Rows(con, "SELECT m.Description, c.TimesIn, m.[Net Rate], m.NetRateVal FROM "
                                     "tblMainData m INNER JOIN tblCalculations c ON c.ItemID = m.ItemID "
                                     "ORDER BY m.ItemID"),
              QStringList({"Wall|20|10|10", "Tie|-0.00001|2500|2500", "Slab|12.50|0.01|0.01"}));
    // The residue is no quantity: its record comes in as a row without one, as any record of quantity 0.
    EXPECT_EQ(testsupport::Rows(con, "SELECT Quantity FROM tblMainData WHERE Description = 'Residue'"),
              QStringList{"<null>"});
    EXPECT_EQ(testsupport::Rows(con, "SELECT ROUND(SUM(c.TimesInVal * m.NetRateVal), 2) FROM tblMainData m "
                                     "INNER JOIN tblCalculations c ON c.ItemID = m.ItemID"),
              QStringList{"200.1"});
    con->Close();

    const std::pair<QStringList, QString> refused[] = {
        {{Record('9', "Wall", "5e+15", "m2", "1")},
         "line 4: the quantity \"5e+15\" is too large to be stored"},
        {{Record('9', "Wall", "-5e15", "m2", "1")},
         "line 4: the quantity \"-5e15\" is too large to be stored"},
        {{Record('9', "Wall", "2", "m2", "1.#INF")}, "line 4: the rate \"1.#INF\" is not a number"},
    };
    for (const auto& [body, message] : refused) {
        QString why;
        EXPECT_FALSE(
            cite::ParseCite(QString::fromLatin1(File(body + QStringList{""})).split("\r\n"), "f.ebq", &why));
        EXPECT_TRUE(why.contains(message)) << why.toStdString();
    }
}

// A disk that fills while the project is written: nothing is left at the target or beside it, and the
// retry on a disk with room makes the whole project there, removing what a killed run left beside it.
TEST_F(CiteImportTest, ADiskFullOrAKillHalfWayLeavesNothingAndTheRetryMakesTheProject) {
    std::vector<cite::CiteGroup> groups;
    for (int i = 0; i < 4000; ++i)
        groups.push_back({"4", "Wall", QString("Wall %1 ").arg(i) + QString(40, 'x'), "2", "m2", "12.50"});
    const qint64 empty = QFileInfo(project.dir.file("job.dvp")).size();
    const QString folder = project.dir.file("disk");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + "/big.dvp";
    {
        // A small file system of its own where the test may mount one, else the engine's writes refused.
        const QByteArray size = "size=" + QByteArray::number(2 * empty + 64 * 1024);
        const bool mounted =
            ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, size.data()) == 0;
        std::optional<testsupport::DiskFull> full;
        if (!mounted) full.emplace(".big.dvp.", empty + 64 * 1024);
        QString why;
        EXPECT_NE(cite::ImportCiteProject(groups, {}, target, nullptr, &why), 0);
        EXPECT_FALSE(why.isEmpty());
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList()) << why.toStdString();
        if (mounted) {
            EXPECT_EQ(::umount2(QFile::encodeName(folder).constData(), MNT_DETACH), 0);
        } else {
            EXPECT_GT(full->refusedWrites(), 0);
        }
    }
    // What a killed run leaves beside the target goes at the next.
    const QString left = folder + "/.big.dvp." + QString(32, 'c') + ".new";
    for (const QString& path : {left, left + "-journal"})
        citefx::Write(path, "left by a killed import");
    QString why;
    std::vector<cite::ImportedRow> rows;
    ASSERT_EQ(cite::ImportCiteProject(groups, {}, target, &rows, &why), 0) << why.toStdString();
    EXPECT_EQ(rows.size(), groups.size());
    jet::ConnectionPtr con = testsupport::Open(target);
    EXPECT_EQ(testsupport::Rows(con, "SELECT COUNT(*) FROM tblMainData"), QStringList{"4000"});
    con->Close();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"big.dvp"});
}

} // namespace
