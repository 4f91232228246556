// The page engine's and page furniture's parts that need no run: amounts split for the money columns and
// the page label.

#include "DvTool.h"

#include "report/PageEngine.h"
#include "report/PageFurniture.h"

#include <cmath>

namespace {

// A number with up to six decimals, trailing zeros dropped; a negative zero keeps its sign.
QString Decimals(double value) {
    // Six fixed decimals always include a point, so removing zeros can't eat into the whole part:
    // "100.000000" becomes "100." and then "100". A zero is formatted without its sign, and the
    // last line puts the minus back, giving "-0".
    QString text = QString::number(std::abs(value) == 0 ? 0.0 : value, 'f', 6);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.')) text.chop(1);
    return value == 0 && std::signbit(value) ? "-" + text : text;
}

} // namespace

DV_COMMAND(convert_cost, "convert-cost VALUE",
           "splits VALUE for the two-column money layout; prints the cost text, the whole units and the "
           "hundredths, one a line") {
    if (args.size() != 1) {
        err << "usage: dvtool convert-cost VALUE\n";
        return 2;
    }
    QVariant cost = args[0];
    QVariant pounds;
    QVariant pence;
    // The value goes in as text, and all three variables are printed after the call, so the first
    // line shows the cost as convert_cost leaves it.
    convert_cost(cost, pounds, pence);
    out << cost.toString() << "\n"
        << Decimals(pounds.toDouble()) << "\n"
        << Decimals(pence.toDouble()) << "\n";
    return 0;
}

DV_COMMAND(page_label, "page-label PAGE1 SECTIONTEXT PAGE2 REF PAGENO [printref] [summary]",
           "prints the page label of a page with those texts and number; printref prints the section "
           "reference, summary labels a summary page") {
    if (args.size() < 5) {
        err << "usage: dvtool page-label PAGE1 SECTIONTEXT PAGE2 REF PAGENO [printref] [summary]\n";
        return 2;
    }
    const QStringList flags = args.mid(5);
    // The flags are looked for by name in what follows the fifth argument, so their order is free
    // and other words are ignored. A PAGENO that isn't a number counts as 0.
    out << PageLabelText(args[0], args[1], args[2], args[3], args[4].toInt(), flags.contains("printref"),
                         flags.contains("summary"))
        << "\n";
    return 0;
}

DV_COMMAND(page_rule, "page-rule Y BLOCK BOTTOM",
           "prints the rule that changes the page after a row printed down to Y with BLOCK cm to the next "
           "quantity line on a page whose bottom is BOTTOM: overflow, keep-with-next or none") {
    bool ok[3] = {false, false, false};
    // value() gives an empty text for a missing argument, which fails to convert, so the arguments
    // can be read before they are counted. The count below then only has to catch extra ones.
    const double y = args.value(0).toDouble(&ok[0]);
    const double block = args.value(1).toDouble(&ok[1]);
    const double bottom = args.value(2).toDouble(&ok[2]);
    if (args.size() != 3 || !ok[0] || !ok[1] || !ok[2]) {
        err << "usage: dvtool page-rule Y BLOCK BOTTOM\n";
        return 2;
    }
    switch (PageRuleAfterRow(y, block, bottom)) {
    case PageRule::Overflow:
        out << "overflow\n";
        break;
    case PageRule::KeepWithNext:
        out << "keep-with-next\n";
        break;
    case PageRule::None:
        out << "none\n";
        break;
    }
    return 0;
}
