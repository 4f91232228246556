// The bill's net total under the grid, of bills whose amounts run to thirteen digits: every penny kept.
#include "BillFixture.h"
#include "bill/BillOpen.h"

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

} // namespace
