#pragma once
// "Add Item to Library" without its dialog: the bill's current item, with the headings above it that the
// library lacks, copied into the description library shown in the bill window's lower grid. Each new row's
// code is composed from the codes the library holds for the item's headings and from the tail of the item's
// bill code; the item's own level (and, with "Keep parent code" clear, every level) takes the first free code
// of its shape. Every row added makes a warnings line; the warnings window shows them at the end.

#include "platform/jet/Jet.h"

#include <QString>
#include <array>
#include <functional>

class BillOpenHost;

class AddItemToLib {
public:
    // "Keep parent code": the composed codes of missing headings are kept as they are.
    bool KeepParent = true;

    // The item and its chain, as the last "Add Item" read them (index = level).
    int ItemLevel = 0;
    qint32 CurrentItemID = 0;
    std::array<QString, 6> ChainCodes, ChainDescriptions, ChainUnits;

    // The dialog's boxes after a row was added: its code and description ("Library Code").
    std::function<void(const QString& code, const QString& description)> RowAdded;

    // "Add Item" on the current item of `bill`, into the library its lower grid shows.
    void CopyItemToLibrary(BillOpenHost& bill);

    // The first free code of `code`'s shape at its level in the library on `con` (the code itself at level
    // 0). Empty when the search failed (reported).
    QString FindFreeCode(const jet::ConnectionPtr& con, const QString& code);

private:
    // Adds one row (code in, the code written out); `chainLevel` is the level of the chain it stands for.
    void AddLibraryRow(const jet::ConnectionPtr& con, QString& code, int chainLevel);
    void ReadChain(const jet::RecordsetPtr& cData);
    bool ExistsInLowerGrid(BillOpenHost& bill, qint32* id);
    void AddChain(const jet::ConnectionPtr& con);
    QString Compose(const QString& running, int level) const;

    std::array<bool, 6> reached_{};
    bool numeric_ = false; // the chain's codes are of the "numeric" scheme
};

// The CESMM rogue code of `code` for the rogue digit 0 or 9: the group after the last "." becomes "000" or
// "090"; a code without a "." becomes its first character followed by "0" or "9".
QString RogueCode(const QString& code, int rogue);
// Converts the current item of `cData` (Primary Code and its Secondary Code) and saves it. 0, or the error
// number; nothing is done without a current item.
int ConvertToRogue(const jet::RecordsetPtr& cData, int rogue);
