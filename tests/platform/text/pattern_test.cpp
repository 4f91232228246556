#include "platform/text/Pattern.h"

#include <QStringList>
#include <atomic>
#include <gtest/gtest.h>
#include <new>
#include <optional>
#include <thread>
#include <vector>

namespace {

// A held expression whose compile failed is made again, its options with it; the QString members that take
// an expression take the Pattern as they would the expression.
TEST(Pattern, FailedCompileIsMadeAgainWithItsOptions) {
    for (const int failures : {0, 1}) {
        SCOPED_TRACE(failures);
        const text::FailingCompiles shortage(failures);
        const text::Pattern code(QStringLiteral("^([a-z]+)-(\\d+)$"),
                                 QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = code.match(QStringLiteral("PV-20"));
        ASSERT_TRUE(m.hasMatch());
        EXPECT_EQ(m.captured(1), "PV");
        EXPECT_EQ(m.captured(2), "20");
        EXPECT_FALSE(code.match(QStringLiteral("PV20")).hasMatch());
        EXPECT_TRUE(code.Regex().isValid());

        const text::Pattern apart(QStringLiteral("[;,\\s]+"));
        EXPECT_EQ(QStringLiteral("a; b,c").split(apart), QStringList({"a", "b", "c"}));
        QString s = QStringLiteral("x, y");
        EXPECT_TRUE(s.contains(apart));
        EXPECT_EQ(s.remove(apart), "xy");
        const text::Pattern number(QStringLiteral("\\d+"));
        QStringList found;
        for (auto it = number.globalMatch(QStringLiteral("1 a 22 b 333")); it.hasNext();)
            found << it.next().captured();
        EXPECT_EQ(found, QStringList({"1", "22", "333"}));
    }
}

// While the shortage lasts each use says so rather than match nothing; once it is over the same object
// matches as it should.
TEST(Pattern, ShortageIsThrownUntilItIsOver) {
    for (const int failures : {2, 3}) {
        SCOPED_TRACE(failures);
        // The held expression's making fails, then one remake a use.
        std::optional<text::FailingCompiles> shortage(std::in_place, failures);
        const text::Pattern sum(QStringLiteral("\\bsum\\b"));
        for (int use = 1; use < failures; ++use)
            EXPECT_THROW((void)sum.match(QStringLiteral("the sum")), std::bad_alloc);
        shortage.reset();
        EXPECT_TRUE(sum.match(QStringLiteral("the sum of")).hasMatch());
        EXPECT_FALSE(sum.match(QStringLiteral("summer")).hasMatch());
    }
}

// Threads that first use one object whose compile failed each get it made again once, and right.
TEST(Pattern, ThreadsShareTheExpressionMadeAgain) {
    const text::FailingCompiles shortage(1);
    const text::Pattern digits(QStringLiteral("^\\d+$"));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i)
                if (!digits.match(QString::number(i)).hasMatch() ||
                    digits.match(QStringLiteral("1a")).hasMatch())
                    ++wrong;
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
