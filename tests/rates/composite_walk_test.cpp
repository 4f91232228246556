// The build-up as the walk reads it, the composites a component's change climbs to, and the resource rows a
// roll-up finds in the editor's list, each over generated libraries against a reading that is known.

#include "RatesFixture.h"
#include "rates/CompositeTree.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

namespace {

using namespace ratesfx;

// Binds one generated value of a mixed storage class: Null, whole, real or text.
struct Stored {
    enum Class { Null, Whole, Real, Text } kind = Null;
    qint64 whole = 0;
    double real = 0;
    QByteArray text;

    void Bind(sqlite3_stmt* st, int at) const {
        switch (kind) {
        case Null:
            sqlite3_bind_null(st, at);
            break;
        case Whole:
            sqlite3_bind_int64(st, at, whole);
            break;
        case Real:
            sqlite3_bind_double(st, at, real);
            break;
        case Text:
            sqlite3_bind_text(st, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
    }
};

Stored Null() {
    return {};
}
Stored Whole(qint64 v) {
    Stored s;
    s.kind = Stored::Whole;
    s.whole = v;
    return s;
}
Stored Real(double v) {
    Stored s;
    s.kind = Stored::Real;
    s.real = v;
    return s;
}
Stored Text(const QByteArray& v) {
    Stored s;
    s.kind = Stored::Text;
    s.text = v;
    return s;
}

template <class T> const T& Pick(std::mt19937& rng, const std::vector<T>& from) {
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)];
}

void RawExec(const jet::ConnectionPtr& con, const char* sql) {
    char* message = nullptr;
    ASSERT_EQ(sqlite3_exec(con->Handle(), sql, nullptr, nullptr, &message), SQLITE_OK) << message;
}

// Each generated line is stored twice: under a whole composite id, which the read takes as stored, and under
// the same id as a text, which it reads through its values. Both must make the same line, whatever the
// classes of the line's component, quantity and flag, in a yes/no flag column and in an untyped one.
TEST(CompositeWalkRead, StoredLinesReadAsTheirValuesRead) {
    const std::vector<Stored> ids = {Null(),    Whole(7),  Whole(-3),  Whole(1LL << 40),
                                     Real(4.0), Real(2.5), Text("12"), Text("x")};
    const std::vector<Stored> quantities = {Null(),      Whole(3),     Whole(0),
                                            Real(0.25),  Real(-1e300), Real(HUGE_VAL),
                                            Text("2.5"), Text("abc"),  Text("")};
    const std::vector<Stored> flags = {Null(),    Whole(0),     Whole(1),  Whole(-1), Real(0.5),
                                       Real(0.0), Text("True"), Text("0"), Text("no")};
    constexpr qint32 kTextIds = 100000;
    for (const char* flagType : {"BIT", ""}) {
        for (unsigned seed = 1; seed <= 4; ++seed) {
            testsupport::TempDir dir;
            const jet::ConnectionPtr con = NewProject(dir.file("walk.dvp"));
            RawExec(con, QByteArray("CREATE TABLE tblCompBuild (ID INTEGER PRIMARY KEY, SID, DID, Squant, "
                                    "Composite ") +
                             flagType + ")");
            sqlite3_stmt* st = nullptr;
            ASSERT_EQ(
                sqlite3_prepare_v2(con->Handle(),
                                   "INSERT INTO tblCompBuild (DID, SID, Squant, Composite) VALUES (?,?,?,?)",
                                   -1, &st, nullptr),
                SQLITE_OK);
            std::mt19937 rng(seed);
            constexpr qint32 kComposites = 40;
            RawExec(con, "BEGIN");
            for (int n = 0; n < 300; ++n) {
                const qint32 did = 1 + qint32(rng() % kComposites);
                const Stored &sid = Pick(rng, ids), &squant = Pick(rng, quantities), &flag = Pick(rng, flags);
                for (const Stored& holder : {Whole(did), Text(QByteArray::number(did + kTextIds))}) {
                    holder.Bind(st, 1);
                    sid.Bind(st, 2);
                    squant.Bind(st, 3);
                    flag.Bind(st, 4);
                    ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
                    sqlite3_reset(st);
                }
            }
            sqlite3_finalize(st);
            RawExec(con, "COMMIT");
            CompositeTree tree;
            ASSERT_EQ(tree.Read(con), 0);
            int lines = 0;
            for (qint32 did = 1; did <= kComposites; ++did) {
                const auto& stored = tree.LinesOf(did);
                const auto& read = tree.LinesOf(did + kTextIds);
                ASSERT_EQ(stored.size(), read.size()) << flagType << " seed " << seed << " composite " << did;
                for (size_t i = 0; i < stored.size(); ++i) {
                    const auto &a = stored[i], &b = read[i];
                    EXPECT_TRUE(a.component == b.component && a.quantity == b.quantity &&
                                a.composite == b.composite && a.fault == b.fault)
                        << flagType << " seed " << seed << " composite " << did << " line " << i << ": "
                        << a.component << "/" << b.component << " " << a.quantity << "/" << b.quantity << " "
                        << a.composite << "/" << b.composite << " " << a.fault << "/" << b.fault;
                }
                lines += int(stored.size());
            }
            EXPECT_EQ(lines, 300) << "every line is read once under each id";
        }
    }
}

// Generated libraries whose composites hold resources and lower composites: the composites a change climbs
// to are exactly those whose walk meets the component, each once, the direct holders first in number order,
// and every later one after a composite it holds.
TEST(CompositeWalkUsers, ClimbToEveryCompositeThatMeetsTheComponent) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
        testsupport::TempDir dir;
        const jet::ConnectionPtr con = NewProject(dir.file("users.dvp"));
        AddResourceTables(con);
        std::mt19937 rng(seed);
        constexpr int kResources = 12, kComposites = 30;
        std::map<qint32, std::set<qint32>> held; // by composite: what it holds, resources as negatives
        ASSERT_EQ(con->BeginTrans(), 0);
        for (qint32 c = 1; c <= kComposites; ++c)
            for (int n = int(rng() % 5); n >= 0; --n) {
                const bool composite = c > 1 && rng() % 3 == 0;
                const qint32 sid = composite ? 1 + qint32(rng() % (c - 1)) : 1 + qint32(rng() % kResources);
                AddBuild(con, c, sid, 1 + int(rng() % 3), composite);
                held[c].insert(composite ? sid : -sid);
            }
        ASSERT_EQ(con->CommitTrans(), 0);
        CompositeTree tree;
        ASSERT_EQ(tree.Read(con), 0);
        // What each composite's walk meets, resources as negatives.
        std::map<qint32, std::set<qint32>> meets;
        for (qint32 c = 1; c <= kComposites; ++c)
            ASSERT_EQ(tree.Walk(
                          c, 1,
                          [&](qint32 resource, double, qint32) {
                              meets[c].insert(-resource);
                              return 0;
                          },
                          [&](qint32 sub, double, qint32) {
                              meets[c].insert(sub);
                              return 0;
                          }),
                      0);
        for (qint32 component = -kResources; component <= kComposites; ++component) {
            if (component == 0) continue;
            const std::vector<qint32> users = tree.UsersOf(std::abs(component), component > 0);
            std::set<qint32> expected, direct;
            for (const auto& [c, met] : meets)
                if (met.count(component)) expected.insert(c);
            for (const auto& [c, lines] : held)
                if (lines.count(component)) direct.insert(c);
            const std::set<qint32> got(users.begin(), users.end());
            ASSERT_EQ(got.size(), users.size()) << "seed " << seed << " component " << component;
            EXPECT_EQ(got, expected) << "seed " << seed << " component " << component;
            ASSERT_GE(users.size(), direct.size());
            EXPECT_TRUE(std::equal(direct.begin(), direct.end(), users.begin()))
                << "seed " << seed << " component " << component;
            for (size_t i = direct.size(); i < users.size(); ++i)
                EXPECT_TRUE(std::any_of(users.begin(), users.begin() + i,
                                        [&](qint32 earlier) { return held[users[i]].count(earlier); }))
                    << "seed " << seed << " component " << component << " user " << users[i];
        }
    }
}

// The finder over the editor's list finds each id's row as the whole read keeps it (the first of an id),
// with every field, and nothing for an id the list lacks; it reads only the rows asked for.
TEST(ResourceRowFinder, FindsTheRowsTheWholeReadKeeps) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
        testsupport::TempDir dir;
        const jet::ConnectionPtr con = NewProject(dir.file("rows.dvp"));
        Exec(con, "CREATE TABLE tblResources ([ResID] LONG, [Description] TEXT(255), [SupplyQuant] DOUBLE, "
                  "[SupplyCost] DOUBLE, [Waste] DOUBLE, [Profits] DOUBLE)");
        std::mt19937 rng(seed);
        const auto maybe = [&](const QVariant& v) { return rng() % 4 == 0 ? QVariant() : v; };
        ASSERT_EQ(con->BeginTrans(), 0);
        for (int n = 0; n < 200; ++n)
            Exec(con,
                 "INSERT INTO tblResources (ResID, Description, SupplyQuant, SupplyCost, Waste, Profits) "
                 "VALUES "
                 "(?,?,?,?,?,?)",
                 {rng() % 20 == 0 ? QVariant() : QVariant(int(rng() % 120)), maybe(QString("R%1").arg(n)),
                  maybe(1 + int(rng() % 5)), maybe(0.5 * int(rng() % 90)), maybe(int(rng() % 10)),
                  maybe(int(rng() % 30))});
        ASSERT_EQ(con->CommitTrans(), 0);
        jet::RecordsetPtr rs;
        ASSERT_EQ(OpenRecordset(rs, con, "SELECT * FROM tblResources", true), 0);
        const QHash<qint64, ResourceFields> whole = ReadResourceRows(rs);
        const ResourceFinder find = FindResourceRows(rs);
        for (qint64 id = -1; id <= 125; ++id) {
            ResourceFields found;
            const auto kept = whole.constFind(id);
            ASSERT_EQ(find(id, &found), kept != whole.constEnd()) << "seed " << seed << " id " << id;
            if (kept == whole.constEnd()) continue;
            const auto fields = [](const ResourceFields& f) {
                return QVariantList{f.id,    f.description, f.supplyCost, f.supplyQuant,
                                    f.waste, f.adjust,      f.discount,   f.profits};
            };
            EXPECT_EQ(fields(found), fields(*kept)) << "seed " << seed << " id " << id;
        }
    }
}

} // namespace
