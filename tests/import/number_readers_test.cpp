// Every reader of numbers on one table of texts: what a user types into a window, and what the readers of
// files (workbook text cells, CITE fields, stored texts) and the evaluator take from the same text, under
// the separators of four locales. A change to a reader's grouping rule fails here.

#include "calc/Lib1.h"
#include "import/CiteFile.h"
#include "import/WorkbookTextNumber.h"
#include "platform/vb/Vb.h"

#include <QLocale>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN(); // the reader takes no number

const char* const kTexts[] = {"0.125", "0,125",   "1234.567", "1234,567", "1,500", "1.500",
                              "12,5",  "1.234,5", "1,234.50", "0,75",     "2.350", "-0,5"};
constexpr int kTextCount = int(std::size(kTexts));

const QLocale kLocales[] = {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedKingdom),
                            QLocale(QLocale::German, QLocale::Germany),
                            QLocale(QLocale::French, QLocale::France)};
const char* const kLocaleNames[] = {"C", "en_GB", "de_DE", "fr_FR"};
constexpr int kLocaleCount = int(std::size(kLocales));

using Reader = std::function<std::optional<double>(const QString&)>;

struct ReaderRow {
    const char* name;
    Reader read;
    // What the reader gives for each text (in kTexts' order) under each locale (in kLocales' order).
    double expected[kTextCount][kLocaleCount];
};

std::optional<double> Typed(const QString& text) {
    return vb::ReadTypedNumber(text);
}

std::optional<double> UserFormat(const QString& text) {
    int err = 0;
    const double v = vb::CDblFormatted(text, &err);
    return err == 0 ? std::optional<double>(v) : std::nullopt;
}

std::optional<double> Stored(const QString& text) {
    double v = 0;
    return vb::ParseStoredNumber(text, &v) ? std::optional<double>(v) : std::nullopt;
}

std::optional<double> WorkbookCell(const QString& text) {
    double v = 0;
    return ReadWorkbookTextNumber(text, &v) == TextNumber::Number ? std::optional<double>(v) : std::nullopt;
}

// A CITE file that declares no decimal mark.
std::optional<double> CiteField(const QString& text) {
    const std::optional<QString> plain = cite::FieldNumber(text, QChar());
    return plain ? std::optional<double>(vb::Val(*plain)) : std::nullopt;
}

std::optional<double> Evaluated(const QString& text) {
    CalcError err;
    const double v = EvaluateExpression(text, &err);
    return err.number == 0 ? std::optional<double>(v) : std::nullopt;
}

// Each row: the reader, why it reads so, and what it gives. Columns are C, en_GB, de_DE, fr_FR.
const ReaderRow kRows[] = {
    // What the user types into a window. A mark groups digits only where the text has the shape of grouped
    // digits (a first group of one to three digits, not a lone 0, then threes); the locale decides only
    // those ambiguous texts ("1,500", "1.500", "2.350"): its decimal separator is decimal, its grouping
    // groups, and a single "." that is not its grouping mark is a decimal point (fr_FR's "1.500").
    {"typed",
     Typed,
     {{0.125, 0.125, 0.125, 0.125},
      {0.125, 0.125, 0.125, 0.125},
      {1234.567, 1234.567, 1234.567, 1234.567},
      {1234.567, 1234.567, 1234.567, 1234.567},
      {1500, 1500, 1.5, 1.5},
      {1.5, 1.5, 1500, 1.5},
      {12.5, 12.5, 12.5, 12.5},
      {1234.5, 1234.5, 1234.5, 1234.5},
      {1234.5, 1234.5, 1234.5, 1234.5},
      {0.75, 0.75, 0.75, 0.75},
      {2.35, 2.35, 2350, 2.35},
      {-0.5, -0.5, -0.5, -0.5}}},
    // The older engine's conversion of a text in the user's format (CDblFormatted), which the evaluator falls
    // back
    // on and the stored-text readers use for grouped texts: the user's grouping mark is dropped wherever it
    // stands in the whole part ("0,75" is 75 under C), another locale's marks are no number, and "." is
    // read as a point when neither of the user's marks is one (fr_FR).
    {"user format (CDblFormatted)",
     UserFormat,
     {{0.125, 0.125, 125, 0.125},
      {125, 125, 0.125, 0.125},
      {1234.567, 1234.567, 1234567, 1234.567},
      {1234567, 1234567, 1234.567, 1234.567},
      {1500, 1500, 1.5, 1.5},
      {1.5, 1.5, 1500, 1.5},
      {125, 125, 12.5, 12.5},
      {kNone, kNone, 1234.5, kNone},
      {1234.5, 1234.5, kNone, kNone},
      {75, 75, 0.75, 0.75},
      {2.35, 2.35, 2350, 2.35},
      {-5, -5, -0.5, -0.5}}},
    // A number the program stored as text: written without grouping by a machine of any locale, so any
    // locale's single decimal separator is one, whatever this machine's locale, and grouping is no number.
    {"stored text",
     Stored,
     {{0.125, 0.125, 0.125, 0.125},
      {0.125, 0.125, 0.125, 0.125},
      {1234.567, 1234.567, 1234.567, 1234.567},
      {1234.567, 1234.567, 1234.567, 1234.567},
      {1.5, 1.5, 1.5, 1.5},
      {1.5, 1.5, 1.5, 1.5},
      {12.5, 12.5, 12.5, 12.5},
      {kNone, kNone, kNone, kNone},
      {kNone, kNone, kNone, kNone},
      {0.75, 0.75, 0.75, 0.75},
      {2.35, 2.35, 2.35, 2.35},
      {-0.5, -0.5, -0.5, -0.5}}},
    // The evaluator of timesing texts: stored texts first (the user's decimal separator, then any locale's,
    // never grouping), then CDblFormatted; so grouped texts read as in CDblFormatted ("1.234,5" under de_DE)
    // and a text
    // that neither takes is refused.
    {"evaluator",
     Evaluated,
     {{0.125, 0.125, 0.125, 0.125},
      {0.125, 0.125, 0.125, 0.125},
      {1234.567, 1234.567, 1234.567, 1234.567},
      {1234.567, 1234.567, 1234.567, 1234.567},
      {1.5, 1.5, 1.5, 1.5},
      {1.5, 1.5, 1.5, 1.5},
      {12.5, 12.5, 12.5, 12.5},
      {kNone, kNone, 1234.5, kNone},
      {1234.5, 1234.5, kNone, kNone},
      {0.75, 0.75, 0.75, 0.75},
      {2.35, 2.35, 2.35, 2.35},
      {-0.5, -0.5, -0.5, -0.5}}},
    // A workbook's text cell, as a spreadsheet user reads it: the user's separators first, then the other
    // readings, the first that takes the whole text winning; grouping in thousands (or lakhs) has the
    // typed shape, so a lone 0 never groups.
    {"workbook text cell",
     WorkbookCell,
     {{0.125, 0.125, 0.125, 0.125},
      {0.125, 0.125, 0.125, 0.125},
      {1234.567, 1234.567, 1234.567, 1234.567},
      {1234.567, 1234.567, 1234.567, 1234.567},
      {1500, 1500, 1.5, 1.5},
      {1.5, 1.5, 1500, 1.5},
      {12.5, 12.5, 12.5, 12.5},
      {1234.5, 1234.5, 1234.5, 1234.5},
      {1234.5, 1234.5, 1234.5, 1234.5},
      {0.75, 0.75, 0.75, 0.75},
      {2.35, 2.35, 2350, 2.35},
      {-0.5, -0.5, -0.5, -0.5}}},
    // A CITE field of a file that declares no decimal mark: the file's own rule, whatever the locale: a
    // lone "," or the last of two different marks is the decimal one, "." alone is a point.
    {"CITE field",
     CiteField,
     {{0.125, 0.125, 0.125, 0.125},
      {0.125, 0.125, 0.125, 0.125},
      {1234.567, 1234.567, 1234.567, 1234.567},
      {1234.567, 1234.567, 1234.567, 1234.567},
      {1.5, 1.5, 1.5, 1.5},
      {1.5, 1.5, 1.5, 1.5},
      {12.5, 12.5, 12.5, 12.5},
      {1234.5, 1234.5, 1234.5, 1234.5},
      {1234.5, 1234.5, 1234.5, 1234.5},
      {0.75, 0.75, 0.75, 0.75},
      {2.35, 2.35, 2.35, 2.35},
      {-0.5, -0.5, -0.5, -0.5}}},
};

QString Show(std::optional<double> v) {
    return v ? QString::number(*v, 'g', 15) : QStringLiteral("no number");
}

TEST(NumberReaders, EachReaderOnTheTypedTextsUnderEachLocale) {
    for (int l = 0; l < kLocaleCount; ++l) {
        const QLocale& locale = kLocales[l];
        vb::NumberSeparatorsScope separators(locale.decimalPoint().front(), locale.groupSeparator().front());
        for (const ReaderRow& row : kRows) {
            for (int t = 0; t < kTextCount; ++t) {
                const double want = row.expected[t][l];
                const std::optional<double> got = row.read(QString::fromLatin1(kTexts[t]));
                const std::optional<double> expected = std::isnan(want) ? std::nullopt : std::optional(want);
                EXPECT_EQ(Show(got), Show(expected))
                    << row.name << " reads \"" << kTexts[t] << "\" under " << kLocaleNames[l];
            }
        }
    }
}

// Whatever a typed text means, no locale reads it as a thousand times (or a thousandth of) another
// locale's reading, except the three texts whose grouped shape the locale decides.
TEST(NumberReaders, TypedTextsAreNeverAThousandTimesAnotherLocalesReading) {
    for (int t = 0; t < kTextCount; ++t) {
        const QString text = QString::fromLatin1(kTexts[t]);
        std::optional<double> first;
        bool same = true;
        for (const QLocale& locale : kLocales) {
            vb::NumberSeparatorsScope separators(locale.decimalPoint().front(),
                                                 locale.groupSeparator().front());
            const std::optional<double> v = vb::ReadTypedNumber(text);
            ASSERT_TRUE(v) << kTexts[t];
            if (!first) first = v;
            same = same && *v == *first;
        }
        const bool grouped = vb::GroupedInThousands(text, u',') || vb::GroupedInThousands(text, u'.');
        EXPECT_EQ(same, !grouped) << kTexts[t];
    }
}

} // namespace
