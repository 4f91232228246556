#pragma once
// The layout file: the saved column layouts of many grids in one text file, one section per layout name
// ("[frmBill2-grdBill]"), names compared without regard to case. Saving a name again replaces its section
// and keeps the others.
//
//   [frmBill2-grdBill]
//   RowHeight=570
//   RowDividerStyle=2
//   Column=<caption> TAB <data field> TAB <width in twips> TAB <visible> TAB <display order> TAB <alignment>
//          TAB <locked> TAB <wrap> TAB <number format> TAB <heading alignment>
//
// Texts escape "\" as "\\", a tab as "\t" and a line end as "\n".

#include <QString>
#include <vector>

namespace grid {

// Error numbers of the layout file.
constexpr int kErrLayoutMissing = 6166; // the file holds no layout of that name (or there is no file)
constexpr int kErrLayoutDamaged = 6147; // the file cannot be read as a layout file

struct ColumnLayout {
    QString caption;
    QString dataField;
    double width = 0; // twips
    bool visible = true;
    int order = 0;
    int alignment = 0;
    bool locked = false;
    bool wrapText = false;
    QString numberFormat;
    int headAlignment = 0;
};

struct GridLayout {
    double rowHeight = 0; // twips
    int rowDividerStyle = 0;
    std::vector<ColumnLayout> columns;
};

// 0, kErrLayoutMissing or kErrLayoutDamaged; `errText` receives the description.
int ReadGridLayout(const QString& file, const QString& name, GridLayout* layout, QString* errText = nullptr);
// Adds or replaces the layout `name`. 0, kErrLayoutDamaged (the file is left as it was) or
// jet::kErrFileAccess (the file cannot be written).
int WriteGridLayout(const QString& file, const QString& name, const GridLayout& layout,
                    QString* errText = nullptr);

} // namespace grid
