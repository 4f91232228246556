#pragma once
// Anding on without its window: the dimension rows of another bill item (the source) copied onto the sheet of
// the item being measured (the target), each target column fed from a source column or 1, the Times In
// copied, negated or replaced by 1, and optionally every copy linked to the row it came from. The And On
// window and the test driver share it.

#include "measure/DimensionSheet.h"

#include <QString>

// Where a target column takes its value from.
enum class AndOnFrom : int { A = 0, B = 1, C = 2, None = 3 };

struct AndOnChoice {
    AndOnFrom to[3] = {AndOnFrom::A, AndOnFrom::B, AndOnFrom::C}; // for the target's A, B and C
    bool timesIn = true;
    bool changeSign = false;
    bool link = false;
};

// A bill item as the And On knows it.
struct AndOnItem {
    qint32 itemId = 0;
    QString code;  // Primary Code; empty for a source not picked yet
    QString units; // as stored (Null read as "")
};

// The marks a linked And On leaves on each source row: "S" where the copies read a value.
QString SourceLinkMarks(const AndOnChoice& choice);

class AndOn {
public:
    // `sheet`: the dimension window's rows (the link question reads its current row); `con`: the project.
    AndOn(DimensionSheet& sheet, jet::ConnectionPtr con);

    // Copies the source's rows onto the target, asking first as the window does. Messages and questions go
    // through the prompter. The delete, the copies and the source marks are written together or not at all.
    // Returns the number of rows added (0 after a refusal, a No, a Cancel or a failure).
    int Run(const AndOnItem& target, const AndOnItem& source, const AndOnChoice& choice);

private:
    struct NewRow {
        QVariant a, b, c;
        QString timesIn;
        double timesInVal = 0;
        QVariant orderNo;
        QVariant sourceDimId;
        QVariant notes;
    };
    QString CurrentLinkType() const;
    // The base OrderNo for rows added after the target's own: its last OrderNo, 0 when it has none.
    double LastOrderNo(qint32 targetId) const;
    int Write(const AndOnItem& target, const AndOnItem& source, const AndOnChoice& choice,
              const QList<NewRow>& rows, bool deleteFirst);

    DimensionSheet& sheet_;
    jet::ConnectionPtr con_;
};
