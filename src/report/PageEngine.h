#pragma once
// The page engine's state, and its parts that need no run: amounts split for the two-column money layout.

#include "calc/Money.h"

#include <QString>
#include <QVariant>
#include <array>

// `cost` becomes its "Fixed" text (the number 0 for an empty one); `pounds` its whole units with the
// amount's sign, also for an amount between -1 and 0 (a negative zero, so that the sign is not lost);
// `pence` its hundredths, never negative, a number that can carry a tiny floating-point error (callers
// format it with "00").
void convert_cost(QVariant& cost, QVariant& pounds, QVariant& pence);
// The same split of an amount in whole pence, every digit kept: `cost` its "Fixed" text, `pounds` its whole
// units (a 64-bit number, or a signed zero for an amount under 1), `pence` its hundredths. Too large an
// amount gives empty texts.
void convert_cost(itemamount::Money amount, QVariant& cost, QVariant& pounds, QVariant& pence);
// The same `pounds` and `pence`, without the "Fixed" text, which only the text file's line shows.
void SplitAmount(itemamount::Money amount, QVariant& pounds, QVariant& pence);
// Whole units as the money layout prints them ("###,###,##0"); a negative zero keeps its minus sign.
QString PoundsText(const QVariant& pounds);

// What changes the page after a row printed down to `y`: the overflow (y past the page bottom), or the
// keep-with-next rule (the block `dist` down to the next quantity line would cross the bottom, the page is
// more than 0.55 full and the block is under half a page); a Null `dist` (no quantity line follows) counts 0.
enum class PageRule { None, Overflow, KeepWithNext };
PageRule PageRuleAfterRow(double y, const QVariant& dist, double pageBottom);
// Whether PageRuleAfterRow can depend on `dist` after a row printed down to `y`, or its overflow goes on with
// the rows after (a page that is not yet 0.55 full and not overflowed gives None whatever follows).
bool PageRuleReadsAhead(double y, double pageBottom);

// A line printed at `y` lies below the page's last printable line `pageBottom` (positions are sums of line
// steps: a rounding error is not counted).
bool BelowFoot(double y, double pageBottom);
// Whether a row of `lines` lines (at least 1), after `before` cm of spacing, starts on the next page rather
// than at `y`: when it does not fit on what is left of the page but fits on an empty one (from `top`), or
// when it is taller than a page and not even its first line fits here. A row taller than a page otherwise
// starts where it stands and is continued on the pages after.
bool RowStartsNextPage(double y, double before, int lines, double top, double pageBottom);

// Where a run stands on its page and what the page's furniture is (cm from the page's top left corner): the
// geometry the template gives, the position the rows print at, the page numbers, the item letters and the
// headings repeated on a new page.
class PageEngine {
public:
    QVariant MarginTop;
    QVariant MarginBottom;
    QVariant PageBottom;
    // The line the run prints on next.
    double y = 0;
    double DescriptionX = 0;
    double DescriptionWidth = 0;
    double DescriptionRight = 0;
    QVariant PictureName;
    double PictureX1 = 0, PictureY1 = 0, PictureX2 = 0, PictureY2 = 0;
    qint32 PictureId = 0;
    QVariant PageLabelX;
    QVariant PageLabelY;
    bool IsPortrait = false;
    QString OrientationText;
    qint32 StartingPage = 0;
    qint32 PageNo = 0;
    int FirstLetterCode = 0;
    int LetterCode = 0;
    // The description and code of the last item printed at each level -5 to 10, at index level + 5.
    static constexpr int kHeadingLevelOffset = 5;
    std::array<QString, 16> HeadingTexts;
    std::array<QString, 16> HeadingCodes;

    // A new page: the item letters start again and y goes to the top margin.
    void ResetValues();
};
