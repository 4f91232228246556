// The bill's sort query: three keys, the CESMM secondary-code key and the ItemID tie-break.

#include "core/mdlGlobal.h"
#include "db/clsDBManagement.h"

#include <gtest/gtest.h>

namespace {

// Checks, character for character, the statement text that clsDBManagement::SetSql returns. SetSql
// is called without arguments, so the keys and library path of a SortCase go into the globals
// SortField1 to SortField3 and CurrentDescLibPath before the call, and TearDown empties them after
// it. Since texts are compared, a changed space or comma fails a case even where the query would
// mean the same.
struct SortCase {
    const char* k1;
    const char* k2;
    const char* k3;
    const char* libPath;
    const char* sql;
};

class SortSql : public ::testing::TestWithParam<SortCase> {
protected:
    void TearDown() override {
        // The globals outlive the test object, so keys left here would carry over into whatever
        // test runs next in the process.
        SortField1 = SortField2 = SortField3 = QString();
        CurrentDescLibPath.clear();
    }
};

TEST_P(SortSql, BuildsTheStatementTextExactly) {
    const SortCase& c = GetParam();
    SortField1 = QString::fromUtf8(c.k1);
    SortField2 = QString::fromUtf8(c.k2);
    SortField3 = QString::fromUtf8(c.k3);
    CurrentDescLibPath = QString::fromUtf8(c.libPath);
    clsDBManagement cDBM;
    const QString sql = cDBM.SetSql();
    EXPECT_EQ(sql.toStdString(), c.sql);
    EXPECT_TRUE(sql.startsWith("SELECT * from tblMainData"));
    EXPECT_TRUE(sql.endsWith("[ItemID]"));
}

// A "None" key adds no column. When the first key is "None" and a later one is not, two spaces
// follow ORDER BY, as in the Trade and Plot cases. [Secondary Code] comes straight after [Primary
// Code], be that the first key or the third, but only with CESMM in the path.
INSTANTIATE_TEST_SUITE_P(
    Keys, SortSql,
    ::testing::Values(
        SortCase{"None", "None", "None", "", "SELECT * from tblMainData ORDER BY [ItemID]"},
        SortCase{"None", "None", "None", "/libs/CESMM.dvl", "SELECT * from tblMainData ORDER BY [ItemID]"},
        SortCase{"Primary Code", "None", "None", "",
                 "SELECT * from tblMainData ORDER BY [Primary Code],[ItemID]"},
        SortCase{"Primary Code", "None", "None", "/libs/CESMM.dvl",
                 "SELECT * from tblMainData ORDER BY [Primary Code], [Secondary Code],[ItemID]"},
        SortCase{"Element", "Primary Code", "None", "",
                 "SELECT * from tblMainData ORDER BY [Element], [Primary Code],[ItemID]"},
        SortCase{"None", "Trade", "None", "", "SELECT * from tblMainData ORDER BY  [Trade],[ItemID]"},
        SortCase{"None", "None", "Plot", "", "SELECT * from tblMainData ORDER BY  [Plot],[ItemID]"},
        SortCase{"Trade", "Bill", "Plot", "/CESMM/lib.dvl",
                 "SELECT * from tblMainData ORDER BY [Trade], [Bill], [Plot],[ItemID]"},
        // The folder counts as much as the file name; the search is case-sensitive.
        SortCase{"Location", "None", "Primary Code", "/CESMM/x.dvl",
                 "SELECT * from tblMainData ORDER BY [Location], [Primary Code], [Secondary Code],[ItemID]"},
        SortCase{"Primary Code", "None", "None", "/libs/cesmm.dvl",
                 "SELECT * from tblMainData ORDER BY [Primary Code],[ItemID]"},
        // "None" is compared case-sensitively: other letter case is taken for a column name.
        SortCase{"none", "NONE", "None", "", "SELECT * from tblMainData ORDER BY [none], [NONE],[ItemID]"}));

} // namespace
