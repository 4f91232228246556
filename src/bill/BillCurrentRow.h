#pragma once
// The tool windows that follow the bill grid's current row connect to this one object while they are open
// (and are disconnected when they close or are destroyed): the add-to-library dialog shows the row's code
// and description, the highway-works groups window its series. The classification list answers the bill's
// drop with its own current row's description the same way.

#include <QObject>
#include <QString>

class BillCurrentRow : public QObject {
    Q_OBJECT

public:
    static BillCurrentRow& Instance();

    // Whether a window follows the current row: the bill reads the row's values for them only then.
    bool Followed() const;
    // The bill grid's current row changed.
    void Changed(const QString& code, const QString& description);
    // The classification list's current row's description, for a drop on the bill grid; false while no list
    // is loaded or it stands on no row.
    bool ClassificationDescription(QString* description);

signals:
    void currentItemChanged(const QString& code, const QString& description);
    // A connected list sets *found and *description.
    void classificationDescriptionWanted(QString* description, bool* found);

private:
    BillCurrentRow() = default;
};
