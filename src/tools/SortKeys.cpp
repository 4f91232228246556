/*
 * Checks three typed sort keys against a fixed list and stores them in the globals SortField1 to
 * SortField3. The list serves both as the choices offered and as the test for what is accepted, so
 * an entry added there is accepted at once.
 */
#include "tools/SortKeys.h"

#include "core/mdlGlobal.h"
#include "platform/prompt/Prompt.h"

namespace {

// The entry spelled as the dialog offers it, or an empty text for one it does not offer.
QString Entry(const QString& text) {
    // Surrounding blanks and case are ignored, so " trade " gives "Trade"; no entry is empty,
    // which lets an empty result mean refusal.
    for (const QString& choice : SortKeyChoices())
        if (choice.compare(text.trimmed(), Qt::CaseInsensitive) == 0) return choice;
    return QString();
}

} // namespace

const QStringList& SortKeyChoices() {
    static const QStringList choices{QStringLiteral("Primary Code"), QStringLiteral("Element"),
                                     QStringLiteral("Location"),     QStringLiteral("Group"),
                                     QStringLiteral("Trade"),        QStringLiteral("Bill"),
                                     QStringLiteral("Plot"),         QStringLiteral("None")};
    return choices;
}

QString SecondKeyAfterFirst(const QString& first, const QString& second) {
    // The comparison is exact, so `first` must already have the list's spelling.
    return first == QLatin1String("Primary Code") ? QStringLiteral("None") : second;
}

bool TakeSortKeys(const QString& first, const QString& second, const QString& third) {
    const QString texts[] = {first, second, third};
    // Keys are gathered here and stored only after all three pass, so a refused third key leaves
    // the globals untouched.
    QString keys[3];
    for (int i = 0; i < 3; ++i) {
        keys[i] = Entry(texts[i]);
        if (keys[i].isEmpty()) {
            ui::MsgBox(texts[i] + " is not a column the bill can be sorted by", ui::vbExclamation,
                       QStringLiteral("Dunvary"));
            return false;
        }
    }
    SortField1 = keys[0];
    SortField2 = keys[1];
    SortField3 = keys[2];
    return true;
}
