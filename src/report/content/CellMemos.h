#pragma once
// What the columns of a row work out again and again, held by the run (ReportRunState) with its other
// memos: each run starts with none. Each is kept with what it was worked out from.

#include "calc/Money.h"

#include <QChar>
#include <QString>
#include <QtGlobal>
#include <array>
#include <cstddef>
#include <optional>
#include <utility>

namespace colcontent {

// The dialog's options that the columns read for every row, read again only when the dialog is in another
// state.
struct RowOptions {
    bool prices = false;    // chkIncludePrices
    bool itemRates = false; // chkItemRate
    QString sectionText;    // txtSectionText
};

// The row options as last read, by the dialog's state alone: no other state of any dialog has its number.
struct RowOptionsKept {
    std::pair<quint64, quint64> revision;
    bool read = false;
    RowOptions options;
};

// How a text reads as a number; `anySeparators` when it reads so in any separators the user may set: a blank
// text, or a number as the bill stores them. Any other is read in the user's format.
struct ColumnReading {
    std::optional<double> number;
    bool anySeparators = false;
};

// The texts read last, with what they read as. A row's rate and quantity are read by several of its columns,
// and an item's quantity and actual quantity are mostly one text: a text of the characters of one kept reads
// as that one did (one read in the user's format, while the separators are those it was read in). Kept as
// copies, which share the texts' characters.
class ReadTexts {
public:
    std::optional<double> Of(const QString& text);

private:
    std::optional<double> Keep(const QString& text, ColumnReading reading);

    struct Read {
        QString text;
        ColumnReading reading;
        bool kept = false;
    };
    std::array<Read, 8> read_;
    size_t next_ = 0;
    QChar decimal_, group_;
};

struct CellMemos {
    RowOptionsKept rowOptions;
    ReadTexts texts;
    // A row's amount is asked for by its whole units' column and by its hundredths': the last product, by
    // the bits of its factors.
    struct Product {
        quint64 x = 0, y = 0;
        itemamount::Money money;
        bool kept = false;
    };
    Product product;
    // The hundred hundredths' texts, each formatted once for the separators they were made in.
    struct Hundredths {
        QChar decimal, group;
        std::array<QString, 100> texts;
    };
    Hundredths hundredths;
    // The ASCII item letters' texts, and the last of any other.
    std::array<QString, 128> letters;
    QString otherLetter;
    // The page number's text, made once a page.
    std::pair<int, QString> pageText{0, QStringLiteral("0")};
    // Texts written into the same characters row after row: ExtCostMajor's stage, the whole units' and the
    // rate's figures.
    QString checking;
    QString wholeUnits;
    QString rate;
};

} // namespace colcontent
