// The spell check: the sound code, the word list file, the test of one word with its suggestions, the walk
// over a description and its buttons, and whole runs over a project through the test driver.
#include "DvtoolRunner.h"
#include "TestSupport.h"
#include "core/Startup.h"
#include "core/mdlGlobal.h"
#include "tools/SpellCheck.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Follows the spell check from its smallest part to whole runs. A word's sound code is the key
// under which the index keeps it, so a word that is not in the list can be offered those that
// share its code. SpellSession walks a text with that index and stops at each doubtful word until
// one of its button methods moves it on; SpellWalk calls these directly, without a window. The
// last fixture feeds the same answers to the test driver and checks the project and the word list
// file afterwards.
TEST(SpellSoundEx, CodesFollowTheDigitRules) {
    // The first character is kept, in upper case, and three digits follow, filled up with zeros.
    // Neighbours with the same digit count once: c and z in Tymczak give one 2, and k after the
    // vowel another, hence T522. The f of Pfister is swallowed by the P in the same way. An h
    // separates equal digits, so Ashcraft has 2 for s, 2 for c and 6 for r. A digit or an accented
    // letter may stand first.
    const std::pair<const char*, const char*> cases[] = {
        {"Robert", "R163"}, {"Tymczak", "T522"}, {"Pfister", "P236"}, {"Ashcraft", "A226"},
        {"a", "A000"},      {"Smith", "S530"},   {"Lee", "L000"},     {"Gutierrez", "G362"},
        {"smith", "S530"},  {"2nd", "2530"},     {"Éclair", "É246"},
    };
    for (const auto& [word, code] : cases)
        EXPECT_EQ(SoundEx(QString::fromUtf8(word)), QString::fromUtf8(code)) << word;
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    // A file that cannot be opened gives a text of its own, so that it is not taken for an empty
    // one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // WriteOnly empties an existing file. Without the Text flag the bytes go out as given, so the
    // line ends are the same on each platform.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(SpellWordList, WordsAreWindows1252LinesAndAddAppendsOneCrLfLine) {
    testsupport::TempDir dir;
    const QString path = dir.file("dictionary.txt");
    // The byte e9 is é in Windows-1252. The list also has a blank line and a last line without an
    // end.
    Write(path, "Portland\r\ncaf\xe9\r\n\r\nmortar");
    clsWordTree index;
    ASSERT_TRUE(LoadWords(index, path));
    EXPECT_EQ(*index.GetCodeNode(SoundEx("Portland")), QStringList{"Portland"});
    EXPECT_EQ(*index.GetCodeNode(SoundEx(QString::fromUtf8("café"))), QStringList{QString::fromUtf8("café")});
    EXPECT_TRUE(index.GetCodeNode("0000")) << "a blank line is a word too";
    EXPECT_EQ(*index.GetCodeNode(SoundEx("mortar")), QStringList{"mortar"})
        << "the last line needs no line end";

    // The file ends in mortar without a line end, so one has to be written before thk; otherwise
    // the two would become the single word mortarthk.
    ASSERT_TRUE(AddWord(path, QString::fromUtf8("thk")));
    ASSERT_TRUE(AddWord(path, QString::fromUtf8("pâté")));
    EXPECT_EQ(ReadAll(path), QByteArray("Portland\r\ncaf\xe9\r\n\r\nmortar\r\nthk\r\np\xe2t\xe9\r\n"))
        << "a last line without its line end keeps its word";
    EXPECT_FALSE(LoadWords(index, dir.file("missing.txt")));
}

TEST(SpellWordList, TheListIsFoundWhateverTheCaseOfItsNameAndStartUpNeverReplacesIt) {
    testsupport::TempDir dir;
    const QString folder = dir.path() + "/Config/", program = dir.path() + "/program";
    ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(program));
    Write(program + "/dictionary.txt", "shipped\r\n");
    // The program, configuration and data folders are globals. They are cleared below, before the
    // last checks, so that later tests do not see this temporary folder.
    SetProgramFolder(program);
    ConfigFolder = folder;
    DataFolder = dir.path() + "/";
    CopySupportFiles();
    EXPECT_EQ(ReadAll(folder + "dictionary.txt"), "shipped\r\n") << "copied when the user has none";

    // On a file system that tells case apart these are two different names. The start-up copy must
    // therefore look for the list whatever its case, or the shipped file would appear beside the
    // user's own and hide it.
    QFile::remove(folder + "dictionary.txt");
    Write(folder + "Dictionary.txt", "mine\r\n");
    CopySupportFiles();
    SetProgramFolder(QString());
    ConfigFolder.clear();
    DataFolder.clear();
    EXPECT_FALSE(QFile::exists(folder + "dictionary.txt"))
        << "the user's own list, under another case, is kept";
    EXPECT_EQ(DictionaryFile(folder), folder + "Dictionary.txt");
    Write(folder + "dictionary.txt", "shipped\r\n");
    EXPECT_EQ(DictionaryFile(folder), folder + "dictionary.txt") << "the exact name first";
}

// A session over one text with a small index.
class SpellWalk : public ::testing::Test {
protected:
    void Words(const QStringList& words) {
        // Filed under the sound code, which is where the session looks a word up.
        for (const QString& w : words)
            s.WordIndex.Add(SoundEx(w), w);
    }
    // The words the walk stops at, as written, pressing Skip after each.
    QStringList Stops(const QString& text) {
        s.Text1 = text;
        // The selection is also the walk's position, so clearing it starts again at the beginning
        // of the text.
        s.SelStart = s.SelLength = 0;
        s.blnDone = false;
        s.SpellCheck();
        QStringList stops;
        // The limit ends the test if a walk should stop again and again without getting further.
        while (!s.blnDone && stops.size() < 20) {
            stops << s.txtWord;
            s.Skip();
        }
        return stops;
    }
    SpellSession s;
};

TEST_F(SpellWalk, NumbersArePassedOverAndCapitalsOfTheListDoNotCount) {
    Words({"Portland", "concrete", "end", "next", "cement"});
    // A word that begins with a number other than zero is passed over, so 150mm is not tested.
    EXPECT_EQ(Stops("Concrete 150mm thk"), QStringList{"thk"});
    // The full stop divides 0.5 into 0, which is tested, and 5, which is passed over.
    EXPECT_EQ(Stops("PORTLAND cement, portland 0.5"), QStringList{"0"}) << "0 reads as zero and is tested";
    EXPECT_EQ(Stops("end.) next"), QStringList{}) << "two dividers in a row make no stop";
    EXPECT_EQ(Stops(""), QStringList{});
}

TEST_F(SpellWalk, TheBestSuggestionSharesTheLongestExactStartAndTiesKeepTheEarlier) {
    // These four share one sound code with mortr, M636, so all are suggested, in the order they
    // were added.
    Words({"Morter", "murder", "mortar", "mortier"});
    QString word = "  MORTR ";
    EXPECT_TRUE(s.SpellCheckWord(word));
    EXPECT_EQ(word, "mortr") << "left trimmed and in lower case";
    EXPECT_EQ(s.List1, (QStringList{"Morter", "murder", "mortar", "mortier"}));
    // Counted from the start against mortr, with case: Morter shares 0 characters, murder 1,
    // mortar and mortier 4 each.
    EXPECT_EQ(s.BestIndex, 2)
        << "\"Morter\" shares nothing exactly; \"mortar\" ties \"mortier\" and comes first";
    EXPECT_EQ(s.txtWord, "mortar");
    EXPECT_TRUE(s.List1Enabled);

    word = "zzz";
    EXPECT_TRUE(s.SpellCheckWord(word));
    // The notice takes a row of the list like a suggestion, so the list is disabled to keep it
    // from being chosen.
    EXPECT_EQ(s.List1, QStringList{"No Suggestions"});
    EXPECT_FALSE(s.List1Enabled);

    // Xmortar has the same sound code, X563, and is listed, but its capital X differs from the x
    // of the lowered word, so nothing is preselected.
    word = "xMRTR";
    Words({"Xmortar"});
    EXPECT_TRUE(s.SpellCheckWord(word));
    EXPECT_EQ(s.BestIndex, -1) << "no word shares even the first character exactly";
    EXPECT_EQ(s.ListIndex, -1);
}

TEST_F(SpellWalk, TheWordBoxSelectsTheFirstSuggestionThatBeginsWithIt) {
    Words({"mortar", "Morter", "murder"});
    EXPECT_EQ(Stops("Mortr"), QStringList{"Mortr"});
    EXPECT_EQ(s.txtWord, "Mortr") << "the word as written";
    EXPECT_EQ(s.ListIndex, -1) << "no suggestion begins with it";
    // Typing selects without regard to case: Morter, at 1, is the first to begin with MORTE.
    // Choosing a row works the other way and copies it into the word box.
    s.SetWordBox("MORTE");
    EXPECT_EQ(s.ListIndex, 1);
    s.SetListIndex(2);
    EXPECT_EQ(s.txtWord, "murder");
    s.Suggest();
    EXPECT_TRUE(s.List1.isEmpty()) << "a word of the index empties the list";
    EXPECT_EQ(s.txtWord, "");
}

TEST_F(SpellWalk, ChangeMovesTheRestOfTheTextAndTheWalkGoesOnAfterTheNewWord) {
    Words({"brick", "wall", "wall"});
    // brick is one letter longer than brik, so wal moves from position 5 to 6. The walk must go on
    // from the end of the new word, or it would read from the wrong place.
    s.Text1 = "brik wal; brick";
    s.SpellCheck();
    EXPECT_EQ(s.txtWord, "brik");
    s.SetWordBox("brick");
    s.Change();
    EXPECT_EQ(s.Text1, "brick wal; brick");
    EXPECT_EQ(s.txtWord, "wal");
    s.SetWordBox("");
    s.Change();
    EXPECT_EQ(s.Text1, "brick ; brick") << "an empty word box deletes the word";
    EXPECT_TRUE(s.blnDone);

    s.Text1 = "wal wal";
    s.blnDone = false;
    s.SelStart = s.SelLength = 0;
    s.SpellCheck();
    // The second wal makes no stop, so one press ends the walk.
    s.Ignore();
    EXPECT_TRUE(s.blnDone) << "an ignored word is accepted for the rest of the run";
}

// Whole runs over a project through the test driver.
class SpellDvtoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        bill = dir.file("S.dvp");
        dictionary = dir.file("dictionary.txt");
        Write(dictionary, "brick\r\nwall\r\nmortar\r\nin\r\non\r\n");
        // A configuration database of the test's own: a shared one would lock out tests side by side.
        Run({"new-bill", bill, testsupport::PrivateConfig(dir)});
        // An empty description is stored as Null, so the run also meets an item without text.
        for (const auto& [code, description] : QList<std::pair<QString, QString>>{
                 {"01", "brik wall"}, {"02", ""}, {"03", "wal on mortr"}, {"04", "Brick in mortar"}})
            Run({"sql", bill,
                 QString(
                     "INSERT INTO tblMainData ([Primary Code], [Level], Description) VALUES ('%1', 1, %2)")
                     .arg(code, description.isEmpty() ? "Null" : "'" + description + "'")});
    }
    QString Run(const QStringList& args, const QByteArray& input = {}) {
        const testsupport::DvtoolResult r = testsupport::RunDvtool(args, dir.path(), input);
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
        return r.out;
    }
    QStringList Descriptions() {
        // The first line is the column name; the four after it are the items.
        return Run({"sql", bill, "SELECT Description FROM tblMainData ORDER BY ItemID"})
            .split('\n')
            .mid(1, 4);
    }
    testsupport::TempDir dir;
    QString bill, dictionary;
};

TEST_F(SpellDvtoolTest, TheWalkTestsWordsAndSkipsNumbers) {
    EXPECT_EQ(Run({"spell-words", "Brick 215mm wall; 0.75 thick"}), "Brick\nwall\n0\nthick\n");
    EXPECT_EQ(Run({"soundex", "Gutierrez"}), "G362\n");
}

TEST_F(SpellDvtoolTest, CancelKeepsEarlierItemsChangesAndAnAddedWordLastsInTheFile) {
    // One line of input answers one stop, and each stop prints the item, the word and the best
    // suggestion. brik is changed, wal is added to the list and the run is cancelled at mortr, so
    // item 04 is not reached. The change to item 01 stays because that item was finished before
    // the cancel.
    EXPECT_EQ(Run({"spell", bill, dictionary}, "change brick\nadd\ncancel\n"),
              "01\tbrik\tbrick\n03\twal\twall\n03\tmortr\tmortar\n");
    EXPECT_EQ(Descriptions(), (QStringList{"brick wall", "", "wal on mortr", "Brick in mortar"}));
    EXPECT_EQ(ReadAll(dictionary), QByteArray("brick\r\nwall\r\nmortar\r\nin\r\non\r\nwal\r\n"));

    // wal no longer stops the walk, so a single answer is enough, and the capital in Brick does
    // not count as an error.
    EXPECT_EQ(Run({"spell", bill, dictionary}, "change mortar\n"),
              "03\tmortr\tmortar\nSpell check completed\n")
        << "the added word is accepted by a second run";
    EXPECT_EQ(Descriptions(), (QStringList{"brick wall", "", "wal on mortar", "Brick in mortar"}));
}

} // namespace
