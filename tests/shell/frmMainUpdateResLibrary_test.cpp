// The main window's resource-library upgrade: its dialog, its messages, and a refused file left as it was.

#include "ShellFixture.h"
#include "platform/jet/Jet.h"

namespace {

struct UpdateResLibraryTest : ShellFixture {
    UpdateResLibraryTest() {
        DataFolder = dir.path() + "/";
        Load();
    }
    // DataFolder is a global and would otherwise go on naming this test's folder.
    ~UpdateResLibraryTest() override { DataFolder.clear(); }

    // Makes a small database that the upgrade accepts as the older layout. A failed ASSERT leaves
    // only this helper, not the test that called it.
    void WriteOlder(const QString& path) {
        ASSERT_EQ(jet::CreateDatabase(path), 0);
        jet::ConnectionPtr con = jet::Connection::Create();
        ASSERT_EQ(con->Open(path), 0);
        for (const char* sql : {"CREATE TABLE tblMainData (resId LONG, Rate DOUBLE, CalcVal DOUBLE)",
                                "INSERT INTO tblMainData VALUES (1, 12, 2)",
                                "CREATE TABLE tblComposites (resId LONG, Rate DOUBLE)"})
            ASSERT_EQ(con->Execute(sql), 0);
    }
};

// The same path is chosen twice. The first run converts the file itself, so the second finds it no
// longer in the older layout and refuses it; the three calls use up the queued answers in order.
TEST_F(UpdateResLibraryTest, ConvertsTheChosenFileThenRefusesIt) {
    const QString path = dir.file("old.dvr");
    WriteOlder(path);
    ui::ScriptedAnswers answers;
    answers.ExpectOpen(path, "Dunvary Resource Library (*.dvr)|*.dvr|All Dunvary Files")
        .Expect("Library Updated", ui::vbOK)
        .ExpectOpen(path)
        .Expect("This is not a resource library of the older layout; nothing was changed.", ui::vbOK)
        .ExpectOpen(std::nullopt); // cancelled: nothing more is said
    main->UpdateResLibrary();
    main->UpdateResLibrary();
    main->UpdateResLibrary();
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(answers.Unexpected(), 0);
}

} // namespace
