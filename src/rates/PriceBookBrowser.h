#pragma once
// The price-book browser of the rate build-up, without its window: for one tab (the resources or the
// composites of the price book) the lists of the three category levels and of the entries under the chosen
// categories, each list read again when a category to its left changes. The window binds a grid to each
// list and passes its presses on.

#include "calc/Lib1.h"
#include "platform/jet/Jet.h"

#include <QString>
#include <functional>
#include <optional>

enum class BookTab { Resources, Composites };

class PriceBookBrowser {
public:
    static constexpr int kLists = 4; // Cat1, Cat2, Cat3, then the entries

    explicit PriceBookBrowser(BookTab tab);

    // The lists, read from PriceBookConnection; nullptr before the first read and after a failed one.
    jet::RecordsetPtr list[kLists];
    // Told which list was opened anew (or emptied by a failure), so that its grid follows it.
    std::function<void(int level)> Opened;

    // Reads list `level` and, one after another, every list to its right. A category list to the left that
    // is empty or has an empty current category stops the cascade: that list and those to its right keep
    // their rows. A statement that fails is reported; its list then shows no rows and the cascade stops.
    void Load(int level);
    // The category of the current row of list `level` (0 to 2); nothing when the list has no current row.
    std::optional<QString> Category(int level) const;

    // A press on row `row` (-1: off the rows) of category list `level` (0 to 2): when the row differs from
    // the one last pressed in that list, makes it current (by `makeCurrent`, else by position) and reads the
    // lists to the right; remembers it either way. True when the lists were read.
    bool Press(int level, int row, const std::function<void(int)>& makeCurrent = {});
    qint32 Remembered(int level) const { return remembered_[level]; }

    // The ResID of the current entry; nothing when the entry list has no current row.
    std::optional<qint32> CurrentEntry() const;

    // Renames the current category of list `level` (1: Cat2, 2: Cat3) to `name` in every row of the price
    // book that carries it under the same categories to its left, then reads that list and those to its
    // right. An empty name is refused with a message. 0 or the error number (reported).
    int RenameCategory(int level, const QString& name);

    // Adds a placeholder resource to the price book ("New Resource", Units "x", supply cost and quantity 1)
    // under `cat1` to `cat3`, then reads list `reread` and those to its right. 0 or the error number
    // (reported).
    int AddPlaceholder(const QString& cat1, const QString& cat2, const QString& cat3, int reread);

    QString Table() const;

private:
    QString LoaderName(int level) const;
    QString Statement(int level) const;

    BookTab tab_;
    qint32 remembered_[3] = {0, 0, 0};
};

// Adds the indexes over the three category levels that browsing reads by to the price book's tblResources and
// tblComposites when it lacks them. A book that cannot be written is left as it is.
void EnsureBrowseIndexes(const jet::ConnectionPtr& book);

// A write to the price book that the system refused (the book or its disk is read-only, the disk is full,
// another program holds the book) is said in words naming the book, as an update of a resource library says
// it: "The resource library PATH was not updated: <why>". True when said; any other failure is the caller's.
bool SaidPriceBookNotUpdated(int number, const QString& description);

// Whether the table's ResID is an autonumber; otherwise new rows take the next free number.
bool ResIdIsAutonumber(const jet::ConnectionPtr& book, const QString& table);
