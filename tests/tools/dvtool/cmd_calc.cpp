// Calculation services: the evaluator, quantity rounding and code helpers.
#include "CommandHelpers.h"
#include "DvTool.h"

#include "calc/Lib1.h"
#include "calc/mdlCodes.h"
#include "calc/mdlGlobal.h"
#include "core/mdlGlobal.h"
#include "platform/vb/Vb.h"

namespace {
using cmdhelp::Number;
} // namespace

// Reports a fault in two ways: text left in LastErrorText is printed with the value and does not
// fail the command by itself, while a nonzero error.number gives exit code 1.
DV_COMMAND(eval, "eval TEXT",
           "prints the value of a timesing expression; after a fault also the fault's text (LastErrorText)") {
    if (args.size() != 1) {
        err << "usage: dvtool eval TEXT\n";
        return 2;
    }
    // The text is global and could still hold an earlier fault; clearing it ties whatever is
    // printed below to this evaluation.
    LastErrorText.clear();
    CalcError error;
    const double v = EvaluateExpression(args[0], &error);
    out << Number(v) << "\n";
    if (!LastErrorText.isEmpty()) out << LastErrorText << "\n";
    if (error.number != 0) {
        err << error.description << "\n";
        return 1;
    }
    return 0;
}

DV_COMMAND(fmtqty, "fmtqty VALUE DP",
           "prints VALUE rounded and formatted as a quantity with DP decimal places") {
    bool okPlaces = false;
    double value = 0;
    // Both arguments are parsed before their number is checked. That works because value() gives
    // empty text for a missing one, and the usage message then covers wrong counts and wrong
    // numbers alike.
    const bool okValue = vb::ParseStoredNumber(args.value(0), &value);
    const int places = args.value(1).toInt(&okPlaces);
    if (args.size() != 2 || !okValue || !okPlaces) {
        err << "usage: dvtool fmtqty VALUE DP (VALUE with \".\" as its decimal point)\n";
        return 2;
    }
    out << FormatQuantityDP(value, places).toString() << "\n";
    return 0;
}

DV_COMMAND(level, "level CODE", "prints the level (0 to 4) that a dotted primary code implies") {
    if (args.size() != 1) {
        err << "usage: dvtool level CODE\n";
        return 2;
    }
    out << LevelFromCode(args[0]) << "\n";
    return 0;
}

DV_COMMAND(seccode, "seccode CODE", "prints the secondary code derived from a primary code") {
    if (args.size() != 1) {
        err << "usage: dvtool seccode CODE\n";
        return 2;
    }
    out << SecondaryCodeFromPrimary(args[0]) << "\n";
    return 0;
}
