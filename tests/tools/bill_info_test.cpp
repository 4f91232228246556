// Bill information and the house-type dialog: the dialog's values through the test driver, and the two
// windows offscreen over a real bill window.
#include "BillCommandsFixture.h"
#include "DvtoolBillTest.h"

#include "platform/settings/SettingKeys.h"
#include "platform/ui/ScriptedAnswers.h"
#include "platform/vb/Vb.h"
#include "tools/frmBillInfo.h"
#include "tools/frmMultiplyType.h"

#include "OtherWriter.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

class BillInfoDvtoolTest : public testsupport::DvtoolBillTest {
protected:
    // The boxes as the dialog shows them, without the three that depend on the machine.
    QStringList Boxes(const QString& out) {
        QStringList kept;
        for (const QString& line : out.split('\n', Qt::SkipEmptyParts))
            if (line.startsWith("txt") && !line.startsWith("txtLibinUse") && !line.startsWith("txtResLib") &&
                !line.startsWith("txtCreated"))
                kept << line;
        return kept;
    }
};

// A new project shows the defaults, and Close with nothing typed writes nothing; Close stores what is typed,
// and only that.
TEST_F(BillInfoDvtoolTest, ANewProjectShowsTheDefaultsAndCloseStoresWhatIsTyped) {
    const QString stored = "SELECT Name, [Value] FROM tblInfo WHERE Name <> 'Created' ORDER BY Name";
    EXPECT_EQ(Boxes(Run({"billinfo", bill})),
              QStringList({"txtClient\tNone", "txtNotes\t", "txtFloorArea\t100", "txtVatRate\t20",
                           "txtCurrency\t£"}));
    EXPECT_EQ(Run({"sql", bill, stored}), "Name\tValue\n");
    const QString out = Run(
        {"billinfo", bill, "txtFloorArea=250", "txtVatRate=17.5%", "txtClient=3D Homes", "txtNotes=Phase 2"});
    EXPECT_TRUE(out.endsWith("BillFloorArea\t250\nBillVatRate\t17.5\nBillCurrency\t£\n"))
        << out.toStdString();
    EXPECT_EQ(Run({"sql", bill, stored}),
              "Name\tValue\nclient\t3D Homes\nfloorarea\t250\nnotes\tPhase 2\nvat\t17.5%\n");
    EXPECT_EQ(Boxes(Run({"billinfo", bill})).first(), "txtClient\t3D Homes") << "the client reads back whole";
}

// A bill storing its own tax rate shows it, and Close with nothing typed keeps it, whatever the user's last
// rate (20 here).
TEST_F(BillInfoDvtoolTest, ABillsOwnTaxRateIsShownAndKept) {
    Run({"sql", bill, "INSERT INTO tblInfo (Name, [Value]) VALUES ('vat', '17.5')"});
    const QString out = Run({"billinfo", bill});
    EXPECT_TRUE(out.contains("txtVatRate\t17.5\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("BillVatRate\t17.5\n")) << out.toStdString();
    EXPECT_EQ(Run({"sql", bill, "SELECT [Value] FROM tblInfo WHERE Name = 'vat'"}), "Value\n17.5\n");
}

TEST_F(BillInfoDvtoolTest, AFloorAreaThatIsNoNumberIsRefusedAndNothingIsStored) {
    const testsupport::DvtoolResult r = Raw({"billinfo", bill, "txtFloorArea=12a", "txtClient=Someone"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("Invalid value given for floor area")) << r.err.toStdString();
    EXPECT_EQ(Run({"sql", bill, "SELECT COUNT(*) FROM tblInfo WHERE Name <> 'Created'"}), "COUNT(*)\n0\n");
}

// A floor area typed in either locale's format is stored as the number read, and the dialog reopened shows
// that number in the user's format, which closing stores unchanged; one stored as typed by earlier versions
// ("1234,5") reads back whole.
TEST_F(BillInfoDvtoolTest, AFloorAreaKeepsItsDecimalsThroughCloseAndReopenUnderEachLocale) {
    struct Case {
        const char* locale;
        const char* typed;
        const char* shown; // when the dialog is opened again
    } cases[] = {{"C", "1234,5", "1234.5"},
                 {"C", "1,234.5", "1234.5"},
                 {"de_DE.UTF-8", "1234,5", "1234,5"},
                 {"de_DE.UTF-8", "1.234,5", "1234,5"},
                 {"de_DE.UTF-8", "0.125", "0,125"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.typed);
        const std::optional<QStringList> environment =
            testsupport::LocaleEnvironment(c.locale, dir.file("locales"));
        if (!environment) GTEST_SKIP() << "the locale " << c.locale << " cannot be made here";
        const auto run = [&](const QStringList& args) {
            const testsupport::DvtoolResult r = testsupport::RunDvtool(args, dir.path(), {}, *environment);
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
            return r.out;
        };
        const QString want = QString::fromLatin1(c.typed) == "0.125" ? "0.125" : "1234.5";
        EXPECT_TRUE(run({"billinfo", bill, QStringLiteral("txtFloorArea=") + c.typed})
                        .contains("BillFloorArea\t" + want + "\n"));
        const QString stored = "Value\n" + want + "\n";
        EXPECT_EQ(Run({"sql", bill, "SELECT [Value] FROM tblInfo WHERE Name = 'floorarea'"}), stored);
        const QString reopened = run({"billinfo", bill});
        EXPECT_TRUE(reopened.contains(QStringLiteral("txtFloorArea\t") + c.shown + "\n"))
            << reopened.toStdString();
        EXPECT_TRUE(reopened.contains("BillFloorArea\t" + want + "\n")) << "closing unchanged keeps it";
        EXPECT_EQ(Run({"sql", bill, "SELECT [Value] FROM tblInfo WHERE Name = 'floorarea'"}), stored);
    }
    Run({"sql", bill, "UPDATE tblInfo SET [Value] = '1234,5' WHERE Name = 'floorarea'"});
    const QString earlier = Run({"billinfo", bill});
    EXPECT_TRUE(earlier.contains("txtFloorArea\t1234.5\n") && earlier.contains("BillFloorArea\t1234.5\n"))
        << earlier.toStdString();
}

class BillInfoWindowTest : public billcmdfx::BillCommandsTest {
protected:
    // Clicks `key` and, once its modal dialog of type D is up, runs `answer` on it.
    template <typename D> void WithDialog(const QString& key, const std::function<void(D&)>& answer) {
        bool seen = false;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
            if (!d || seen) return;
            seen = true;
            answer(*d);
        });
        timer.start();
        Click(key);
        timer.stop();
        EXPECT_TRUE(seen) << key.toStdString();
    }
};

TEST_F(BillInfoWindowTest, TheToolsOpenTheDialogsOverTheOpenBill) {
    ASSERT_TRUE(OpenBill());
    WithDialog<frmMultiplyType>("multipledims", [](frmMultiplyType& d) {
        QStringList types;
        for (int i = 0; i < d.cboTypes->count(); ++i)
            types << d.cboTypes->itemText(i);
        EXPECT_EQ(billcmdfx::Std(types),
                  billcmdfx::Std({"House Type A", "House Type B", "House Type C", "House Type D"}));
        EXPECT_EQ(d.Text1->text(), "1");
        d.cmdMultiply->click();
    });
    // A floor area typed in another locale's format is the number meant, stored as the bill reads it back.
    const vb::NumberSeparatorsScope point(QChar('.'), QChar(','));
    WithDialog<frmBillInfo>("tInfo", [](frmBillInfo& d) {
        EXPECT_EQ(d.txtClient->text(), "None");
        d.txtFloorArea->setText("1.320,5");
        d.txtCurrency->setText("€");
        d.cmdClose->click();
    });
    EXPECT_EQ(BillFloorArea, 1320.5);
    EXPECT_EQ(BillCurrency, "€");
    EXPECT_EQ(Rows("SELECT [Value] FROM tblInfo WHERE Name = 'floorarea'"), QStringList({"1320.5"}));
    BillFloorArea = 100;
    BillCurrency = "£";
}

// The tax rate box shows the bill's own rate, and Close with nothing typed keeps it: the user's last rate,
// typed for another bill, is shown only for a bill that stores none.
TEST_F(BillInfoWindowTest, TheTaxRateIsTheBillsOwnAndCloseWithNothingTypedKeepsIt) {
    ASSERT_TRUE(OpenBill());
    SaveSetting(settings::keys::VatRate, "20");
    Run({"INSERT INTO tblInfo (Name, [Value]) VALUES ('vat', '17.5')"});
    WithDialog<frmBillInfo>("tInfo", [](frmBillInfo& d) {
        EXPECT_EQ(d.txtVatRate->text(), "17.5");
        d.cmdClose->click();
    });
    EXPECT_EQ(Rows("SELECT [Value] FROM tblInfo WHERE Name = 'vat'"), QStringList({"17.5"}));
    EXPECT_EQ(BillVatRate, 17.5);

    EXPECT_EQ(Setting(settings::keys::VatRate), "20") << "no rate was typed";
}

// A bill storing no rate shows the rate its open uses, whatever the user's last rate, and keeps storing none
// through Close or Esc with nothing typed; the user's rate changes only with a rate typed and Close.
TEST_F(BillInfoWindowTest, ABillStoringNoRateKeepsNoneThroughCloseWithNothingTyped) {
    ASSERT_TRUE(OpenBill());
    ASSERT_TRUE(Rows("SELECT [Value] FROM tblInfo WHERE Name = 'vat'").isEmpty());
    SaveSetting(settings::keys::VatRate, "17.5");
    ui::ScriptedAnswers nothingSaid;
    for (const char* way : {"Close", "Esc", "the desktop's close"}) {
        SCOPED_TRACE(way);
        WithDialog<frmBillInfo>("tInfo", [way](frmBillInfo& d) {
            EXPECT_EQ(d.txtVatRate->text(), "20") << "not the rate this bill uses";
            if (QLatin1String(way) == QLatin1String("Close")) {
                d.cmdClose->click();
            } else if (QLatin1String(way) == QLatin1String("Esc")) {
                QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(d.txtVatRate, &key);
            } else {
                d.close();
            }
            EXPECT_FALSE(d.isVisible());
        });
        EXPECT_TRUE(Rows("SELECT Name FROM tblInfo WHERE Name <> 'Created'").isEmpty());
        EXPECT_EQ(Setting(settings::keys::VatRate), "17.5");
        EXPECT_EQ(BillVatRate, 20);
    }
    EXPECT_TRUE(nothingSaid.Log().isEmpty());
    // One step past: a rate typed and Close.
    WithDialog<frmBillInfo>("tInfo", [](frmBillInfo& d) {
        d.txtVatRate->setText("5");
        d.cmdClose->click();
    });
    EXPECT_EQ(Rows("SELECT Name, [Value] FROM tblInfo WHERE Name <> 'Created'"), QStringList({"vat|5"}));
    EXPECT_EQ(Setting(settings::keys::VatRate), "5");
    EXPECT_EQ(BillVatRate, 5);
    BillVatRate = 20;
}

// The values stored in the bill's tblInfo by this dialog, name|value in name order.
QStringList StoredInfo(billcmdfx::BillCommandsTest& t) {
    return t.Rows("SELECT Name, [Value] FROM tblInfo WHERE Name <> 'Created' ORDER BY Name");
}

// On a bill another program holds, Close and the desktop's close request keep the dialog open and say which
// file refused and why, with nothing stored and the program's values and settings as the file has them;
// once the file is free, Close stores every value.
TEST_F(BillInfoWindowTest, CloseOnAHeldBillStaysAndSaysUntilTheFileTakesEveryValue) {
    frmBill2* bill = OpenBill();
    ASSERT_TRUE(bill);
    ASSERT_TRUE(bill->lblTotal->text().startsWith(QString::fromUtf8("£")));
    WithDialog<frmBillInfo>("tInfo", [&](frmBillInfo& d) {
        d.txtClient->setText("3D Homes");
        d.txtFloorArea->setText("250");
        d.txtVatRate->setText("5");
        d.txtCurrency->setText("$");
        {
            testsupport::OtherWriter other(path);
            ASSERT_TRUE(other.Held());
            ui::ScriptedAnswers answers;
            const QString said = "The Bill Information was not saved: the bill " + path +
                                 " could not be written: another program is using the file.";
            answers.Expect(said, ui::vbOK).Expect(said, ui::vbOK);
            d.cmdClose->click();
            EXPECT_TRUE(d.isVisible()) << "Close";
            d.close();
            EXPECT_TRUE(d.isVisible()) << "the title-bar X";
            EXPECT_EQ(answers.Remaining(), 0);
            EXPECT_TRUE(d.LastMessage().endsWith("Press Close to try again, or Esc to leave it unsaved."));
            EXPECT_EQ(BillCurrency, QString::fromUtf8("£"));
            EXPECT_EQ(BillFloorArea, 100);
            EXPECT_EQ(Setting(settings::keys::VatRate), "20");
            EXPECT_EQ(d.txtCurrency->text(), "$") << "what was typed stays for another try";
            bill->UpdateStatusBar();
            EXPECT_TRUE(bill->lblTotal->text().startsWith(QString::fromUtf8("£")));
            ASSERT_TRUE(other.Commit());
        }
        EXPECT_TRUE(StoredInfo(*this).isEmpty()) << StoredInfo(*this).join(' ').toStdString();
        d.cmdClose->click();
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(StoredInfo(*this), QStringList({"client|3D Homes", "currency|$", "floorarea|250", "vat|5"}));
    EXPECT_EQ(BillCurrency, "$");
    EXPECT_EQ(BillFloorArea, 250);
    EXPECT_EQ(BillVatRate, 5);
    EXPECT_EQ(Setting(settings::keys::VatRate), "5");
    EXPECT_TRUE(bill->lblTotal->text().startsWith("$")) << bill->lblTotal->text().toStdString();
    BillFloorArea = 100;
    BillCurrency = QString::fromUtf8("£");
}

// Esc leaves the file and the program as they were and says that what was typed is dropped (nothing is said
// when nothing was typed); the desktop's close request on a free bill stores as Close does.
TEST_F(BillInfoWindowTest, EscDropsWhatWasTypedAndSaysSoWhileTheCloseRequestStores) {
    ASSERT_TRUE(OpenBill());
    const auto esc = [](frmBillInfo& d) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(d.txtClient, &key);
    };
    {
        ui::ScriptedAnswers answers;
        answers.Expect("The Bill Information typed was not saved: the bill keeps the values it had.",
                       ui::vbOK);
        WithDialog<frmBillInfo>("tInfo", [&](frmBillInfo& d) {
            d.txtCurrency->setText("$");
            esc(d);
            EXPECT_FALSE(d.isVisible());
        });
        EXPECT_EQ(answers.Remaining(), 0);
        WithDialog<frmBillInfo>("tInfo", [&](frmBillInfo& d) {
            esc(d);
            EXPECT_FALSE(d.isVisible());
        });
        EXPECT_EQ(answers.Log().size(), 1) << "an unchanged dialog closes unsaid";
    }
    EXPECT_TRUE(StoredInfo(*this).isEmpty());
    EXPECT_EQ(BillCurrency, QString::fromUtf8("£"));
    WithDialog<frmBillInfo>("tInfo", [&](frmBillInfo& d) {
        d.txtNotes->setPlainText("Phase 2");
        d.close();
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_TRUE(StoredInfo(*this).contains("notes|Phase 2"));
}

} // namespace
