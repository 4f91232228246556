#pragma once
// The main window with a project open in a real bill window (offscreen): a bill made by the program's own
// creator in a temporary data folder, with its own configuration database and settings store. Every
// question is answered by the test's script.

#include "../calc/upgrade_fixture.h"
#include "ShellFixture.h"
#include "bill/BillHost.h"
#include "bill/cBills.h"
#include "bill/frmBill2.h"
#include "core/AppWindows.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "db/clsDBManagement.h"
#include "measure/cDims.h"
#include "platform/bars/ActiveBar.h"
#include "platform/vb/Vb.h"

#include <QCoreApplication>
#include <QPointer>
#include <string>
#include <vector>

namespace billcmdfx {

// Lists compared as standard strings, so that a failure prints them readably.
inline std::vector<std::string> Std(const QStringList& list) {
    std::vector<std::string> out;
    for (const QString& s : list)
        out.push_back(s.toStdString());
    return out;
}

inline void DeletePosted() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct BillCommandsTest : ShellFixture {
    QString path;
    testsupport::BillDocumentWindows windows;

    BillCommandsTest() {
        vb::SetNumberSeparators('.', ',');
        upgradefx::UseConfig(dir.path() + "/Config/");
        OpenRecordset(ConfigInfoRecordset, ConfigConnection, "SELECT * from tblInfo", false);
        DataFolder = dir.path() + "/";
        VersionNumber = 116000;
        CostPlanOn = false;
        CodingMode = "numeric";
        MRUList.fill(QString());
        Service<DocumentWindows>::Install(&windows);
        colbills = std::make_shared<cBills>();
        coldims = std::make_shared<cDims>();
        path = NewBill("job.dvp");
        Load();
    }
    ~BillCommandsTest() override {
        CloseBills();
        colbills.reset();
        coldims.reset();
        for (jet::RecordsetPtr* rs : {&ConfigInfoRecordset, &UnitsRecordset, &BillOptionsRecordset, &RsTemp1})
            rs->reset();
        BillConnection.reset();
        upgradefx::ReleaseConfig();
        DataFolder.clear();
        CostPlanOn = false;
        MRUList.fill(QString());
        vb::ResetNumberSeparators();
    }

    // A new, empty project in the test's folder.
    QString NewBill(const QString& name) {
        const QString file = dir.file(name);
        clsDBManagement().CreateBill(file);
        EXPECT_TRUE(QFile::exists(file));
        return file;
    }

    // Opens the project as the program does: registered, then shown (which runs the open).
    frmBill2* OpenBill() {
        frmBill2* w = colbills->Add(path);
        coldims->Add(path);
        EXPECT_TRUE(w && w->Show());
        return w;
    }

    void CloseBills() {
        while (colbills && colbills->Count() > 0) {
            frmBill2* w = colbills->Item(1);
            if (!w) break;
            w->Unload();
        }
        DeletePosted();
    }

    void Click(const QString& key) { main->ActiveBar21_ToolClick(key); }

    // Runs statements on a project (the open bill's file by default) through a connection of its own.
    void Run(const QStringList& statements, const QString& file = QString()) {
        jet::ConnectionPtr con;
        ASSERT_EQ(OpenConnection(con, file.isEmpty() ? path : file, QString()), 0);
        for (const QString& sql : statements)
            ASSERT_EQ(con->Execute(sql), 0)
                << sql.toStdString() << ": " << con->LastError().description.toStdString();
        con->Close();
    }

    // Adds an item: code, level, description, quantity (also the actual quantity), units (Null when
    // `unitsNull`), net rate (also the gross rate and NetRateVal). Returns its ItemID.
    qint32 Item(const QString& code, int level, const QString& description, const QString& quantity,
                const QString& units, const QString& rate, bool unitsNull = false,
                const QString& file = QString()) {
        jet::ConnectionPtr con;
        EXPECT_EQ(OpenConnection(con, file.isEmpty() ? path : file, QString()), 0);
        EXPECT_EQ(con->Execute("INSERT INTO tblMainData ([Primary Code], [Level], [Description], [Quantity], "
                               "[Actual Quantity], [Units], [Net Rate], [Gross Rate], [NetRateVal], [UID]) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)",
                               {code, level, description, quantity, quantity,
                                unitsNull ? QVariant() : QVariant(units), rate, rate,
                                rate.isEmpty() ? QVariant(0.0) : QVariant(rate.toDouble())}),
                  0)
            << con->LastError().description.toStdString();
        const qint32 id = static_cast<qint32>(con->LastInsertId());
        con->Close();
        return id;
    }

    // A dimension row and a rate line of an item.
    void DimAndRate(qint32 itemId, const QString& file = QString()) {
        Run({QString("INSERT INTO tblCalculations (ItemID, TimesIn, TimesInVal, A, B, C, OrderNo) VALUES "
                     "(%1, '2', 2, 1.5, 1, 1, 1)")
                 .arg(itemId),
             QString("INSERT INTO tblRates (BillID, Description) VALUES (%1, 'Labour')").arg(itemId)},
            file);
    }

    QStringList Rows(const QString& sql, const QString& file = QString()) {
        jet::ConnectionPtr con;
        EXPECT_EQ(OpenConnection(con, file.isEmpty() ? path : file, QString()), 0);
        const QStringList rows = upgradefx::Rows(con, sql);
        con->Close();
        return rows;
    }

    QString Option(const QString& name) {
        const QStringList r = Rows("SELECT [Value] FROM tblOptions WHERE Name = '" + name + "'");
        return r.isEmpty() ? QString("<none>") : r.first();
    }

    bars::Tool* Tool(const char* band, const char* key) { return Bar().FindTool(band, key); }
};

} // namespace billcmdfx
