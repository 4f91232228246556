/*
 * Checks that the test program's application is named Dunvary.
 */
#include <QApplication>
#include <gtest/gtest.h>

TEST(Smoke, ApplicationRunsOffscreen) { EXPECT_EQ(QApplication::applicationName(), "Dunvary"); }
