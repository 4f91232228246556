// The bill's net total under the grid, of bills whose amounts run to thirteen digits: every penny kept.
#include "BillFixture.h"
#include "bill/BillOpen.h"

#include <functional>

using billfx::BillTest;

namespace {

class NetTotalTest : public BillTest {
protected:
    // `count` items of 1 nr at `rate`, written in one connection.
    void Items(int count, const QString& rate) {
        jet::ConnectionPtr con;
        ASSERT_EQ(OpenConnection(con, path, QString()), 0);
        ASSERT_EQ(con->BeginTrans(), 0);
        for (int i = 1; i <= count; ++i)
            ASSERT_EQ(con->Execute("INSERT INTO tblMainData ([Primary Code], [Level], [Description], "
                                   "[Quantity], [Actual Quantity], [Units], [Net Rate], [NetRateVal], [UID]) "
                                   "VALUES (?, 4, 'Item', '1', '1', 'nr', ?, ?, 0)",
                                   {QString("A.%1").arg(i, 5, 10, QChar('0')), rate, rate.toDouble()}),
                      0)
                << con->LastError().description.toStdString();
        ASSERT_EQ(con->CommitTrans(), 0);
        con->Close();
    }
};

TEST_F(NetTotalTest, LargeAmountsAddToThePenny) {
    const struct {
        int count;
        const char* rate;
        const char* total; // in doubles the first two gain 30 and 48 hundredths
    } cases[] = {
        {1000, "12345678901.23", "£12,345,678,901,230.00"},
        {5000, "1234567890.12", "£6,172,839,450,600.00"},
        {1, "9999999999999.99", "£9,999,999,999,999.99"},
        {3, "-3333333333333.33", "-£9,999,999,999,999.99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        Run({"DELETE FROM tblMainData"});
        Items(c.count, c.rate);
        HeadlessBillOpen bill(path);
        ASSERT_EQ(bill.Open(), 0);
        EXPECT_EQ(bill.NetTotalText(), QString::fromUtf8(c.total));
        bill.Close();
    }
}

// The total under the grid is read again only when the file changed since it was read: every way a change
// is written shows, and a read with nothing written gives the same total.
TEST_F(NetTotalTest, FollowsEveryWriteAfterTheOpen) {
    Items(3, "10");
    HeadlessBillOpen bill(path);
    ASSERT_EQ(bill.Open(), 0);
    EXPECT_EQ(bill.NetTotalText(), QStringLiteral("£30.00"));
    bill.UpdateStatusBar();
    EXPECT_EQ(bill.NetTotalText(), QStringLiteral("£30.00"));

    const jet::ConnectionPtr own = bill.conData();
    const struct {
        const char* how;
        std::function<void()> write;
        const char* total;
    } writes[] = {
        {"by a statement on the bill's connection",
         [&] { ASSERT_EQ(own->Execute("UPDATE tblMainData SET NetRateVal = 20 WHERE ItemID = 1"), 0); },
         "£40.00"},
        {"by another connection", [&] { Run({"UPDATE tblMainData SET NetRateVal = 30 WHERE ItemID = 2"}); },
         "£60.00"},
        {"in a transaction committed",
         [&] {
             ASSERT_EQ(own->BeginTrans(), 0);
             ASSERT_EQ(own->Execute("UPDATE tblMainData SET [Actual Quantity] = '2' WHERE ItemID = 3"), 0);
             ASSERT_EQ(own->CommitTrans(), 0);
         },
         "£70.00"},
        {"through the bill's rows",
         [&] {
             const jet::RecordsetPtr items = bill.cData();
             items->MoveFirst();
             items->SetValue(QStringLiteral("NetRateVal"), 5);
             ASSERT_EQ(items->Update(), 0);
         },
         "£55.00"},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.how);
        w.write();
        bill.UpdateStatusBar();
        EXPECT_EQ(bill.NetTotalText(), QString::fromUtf8(w.total));
    }
    bill.Close();
}

} // namespace
