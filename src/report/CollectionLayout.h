#pragma once
// Where a collection page and the final summary put their amounts and rules: the money columns of the
// printer template (whole units and hundredths, or one figure; rates 2 and 3), and the ends of the two rules
// around a total line.

#include "platform/jet/Jet.h"
#include "report/TemplateLookups.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <exception>

struct CollectionMoney {
    QString majorColumn; // the column of the whole units; "0" when none of its contents has one
    QString minorColumn; // the column of the hundredths or of the one figure; "0" likewise
    double major = 0, minor = 0, rate2 = 0, rate3 = 0;
    // One figure ("##,##0.00") at the minor place; otherwise whole units and hundredths, rate 1 alone.
    bool oneFigure = false;
};

// The contents tried, in order, for the whole units and for the hundredths.
const QStringList& MajorMoneyContents();
const QStringList& MinorMoneyContents();
// The first of `contents` that a column shows: that column's name, "0" when none does.
QString FirstColumnShowing(const TemplateLookups& t, const QStringList& contents);
// The template's money columns. A column that is not found stands at 0 here; the callers decide what a
// missing one means.
CollectionMoney FindCollectionMoney(const TemplateLookups& t);

// The two rules of a total line run from `left` to `right`; none when the template has no lines.
struct RuleEnds {
    bool any = false;
    double left = 0, right = 0;
};
// How the left end is found when the template's first line already starts at or right of the whole units:
// at the whole units' place (collection pages) or at that first line (the summary).
enum class FirstLineEnd { AtMajor, AtFirstLine };
// From the template's lines (X1, X2; read in X1 order): the left end is the start of the last line that
// starts left of `major` (see FirstLineEnd; the last line's start when none starts at or right of it); the
// right end is the furthest of `minor` and every line's end, or 40 cm when no line reaches past the
// template's "ExtCostMinor" column.
RuleEnds TotalRuleEnds(const jet::RecordsetPtr& lines, const TemplateLookups& t, double major, double minor,
                       FirstLineEnd firstLine);

// Where the money column whose figures end at `x` begins: at the nearest of the template's upright rules and
// the other columns' places that stand left of it; 0 when none does.
double ColumnLeftEdge(const jet::RecordsetPtr& lines, const TemplateLookups& t, double x);

// A template or run value as a number: a text by the number it begins with, an unset value 0.
double CollectionNumber(const QVariant& value);

// Runs a workbook step of a collection page or the summary and swallows the error it throws: the page goes
// on without that step, and nothing is reported.
template <class F> void RunSwallowingErrors(F&& step) {
    try {
        step();
    } catch (const std::exception&) {
    }
}
