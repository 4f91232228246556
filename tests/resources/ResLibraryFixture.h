#pragma once
// A small resource library written by the program's own table maker: three resource paths, composites under
// Floors, Roofs and Walls, and build-up lines that reuse numbers across the two tables.
//
//   resources  1 Cement (Mat/Gen/Bulk), 2 Sand (Mat/Gen/Bulk), 3 Labourer and 4 Bricklayer
//   (Labour/Trade/Site),
//              10 Mixer (Plant/Hire/Day)
//   composites 3 Slab (Floors/Slab/Ground), 10 Half brick and 11 One brick (Walls/Brick/Wall),
//              13 Roof (Roofs/Tiles/Plain)
//   lines      10 <- resource 1 and 4; 11 <- resource 2; 3 <- resource 1 and resource 10;
//              13 <- composite 3 and composite 10

#include "ResourcesFixture.h"

namespace reslibfx {

using resfx::Exec;

inline void Res(const jet::ConnectionPtr& con, qint32 id, const QString& path, const QString& description,
                double cost = 10) {
    const QStringList cats = path.split('/');
    Exec(con,
         "INSERT INTO tblResources (ResID, Cat1, Cat2, Cat3, Description, Units, SupplyQuant, SupplyCost, "
         "Waste, Supplier, CostCode) VALUES (?,?,?,?,?,'t',1,?,0,'Acme','C')",
         {id, cats[0], cats[1], cats[2], description, cost});
}

inline void Comp(const jet::ConnectionPtr& con, qint32 id, const QString& path, const QString& description,
                 double cost = 5) {
    const QStringList cats = path.split('/');
    Exec(con,
         "INSERT INTO tblComposites (ResID, Cat1, Cat2, Cat3, Description, Units, SupplyCost, CostCode) "
         "VALUES (?,?,?,?,?,'m2',?,'K')",
         {id, cats[0], cats[1], cats[2], description, cost});
}

inline void Line(const jet::ConnectionPtr& con, qint32 did, qint32 sid, bool composite, double squant = 1) {
    Exec(con, "INSERT INTO tblCompBuild (DID, SID, Squant, Composite) VALUES (?,?,?,?)",
         {did, sid, squant, composite});
}

inline void MakeLibrary(const QString& path) {
    ASSERT_EQ(CreateJetDatabase(path), 0);
    jet::ConnectionPtr con = resfx::Open(path);
    ASSERT_EQ(CreateResourceTables(con), 0);
    Res(con, 1, "Mat/Gen/Bulk", "Cement");
    Res(con, 2, "Mat/Gen/Bulk", "Sand");
    Res(con, 3, "Labour/Trade/Site", "Labourer");
    Res(con, 4, "Labour/Trade/Site", "Bricklayer", 20);
    Res(con, 10, "Plant/Hire/Day", "Mixer");
    Comp(con, 3, "Floors/Slab/Ground", "Slab");
    Comp(con, 10, "Walls/Brick/Wall", "Half brick");
    Comp(con, 11, "Walls/Brick/Wall", "One brick");
    Comp(con, 13, "Roofs/Tiles/Plain", "Roof");
    Line(con, 10, 1, false, 2);
    Line(con, 10, 4, false);
    Line(con, 11, 2, false);
    Line(con, 3, 1, false);
    Line(con, 3, 10, false);
    Line(con, 13, 3, true);
    Line(con, 13, 10, true);
}

// A price book where Fence (5: 0.5 Labourer at 18.50 + 0.4 Timber post at 12.00 with 10 % waste) costs 14.53,
// and Gate (6: one Fence) as much; Labourer at 25 makes both 17.78. Resources 1 Labourer and 2 Mate
// (Labour/Trade/Site), 3 Timber post (Mat/Gen/Bulk); composites under Fences/Timber/Post.
inline void MakeFenceLibrary(const QString& path) {
    ASSERT_EQ(CreateJetDatabase(path), 0);
    jet::ConnectionPtr con = resfx::Open(path);
    ASSERT_EQ(CreateResourceTables(con), 0);
    Res(con, 1, "Labour/Trade/Site", "Labourer", 18.5);
    Res(con, 2, "Labour/Trade/Site", "Mate", 15);
    Res(con, 3, "Mat/Gen/Bulk", "Timber post", 12);
    Exec(con, "UPDATE tblResources SET Waste = 10 WHERE ResID = 3");
    Comp(con, 5, "Fences/Timber/Post", "Fence", 0.5 * 18.5 + 0.4 * 1.1 * 12);
    Comp(con, 6, "Fences/Timber/Post", "Gate", 0.5 * 18.5 + 0.4 * 1.1 * 12);
    Line(con, 5, 1, false, 0.5);
    Line(con, 5, 3, false, 0.4);
    Line(con, 6, 5, true, 1);
}

// The same library with Gate built of 2 Fence + 1 Labourer (47.56). Fence's Labourer line at 1.0 makes Fence
// 23.78 and Gate 66.06.
inline void MakeGateLibrary(const QString& path) {
    MakeFenceLibrary(path);
    jet::ConnectionPtr con = resfx::Open(path);
    Exec(con, "UPDATE tblCompBuild SET Squant = 2 WHERE DID = 6");
    Line(con, 6, 1, false, 1);
    Exec(con, "UPDATE tblComposites SET SupplyCost = ? WHERE ResID = 6",
         {2 * (0.5 * 18.5 + 0.4 * 1.1 * 12) + 18.5});
}

// Labourer's cost and Fence's and Gate's as "18.5|14.53|14.53".
inline QString FencePrices(const QString& path) {
    return resfx::Rows(
               resfx::Open(path),
               "SELECT printf('%g|%.2f|%.2f', r.SupplyCost, f.SupplyCost, g.SupplyCost) FROM tblResources r, "
               "tblComposites f, tblComposites g WHERE r.ResID = 1 AND f.ResID = 5 AND g.ResID = 6")
        .value(0);
}

} // namespace reslibfx
