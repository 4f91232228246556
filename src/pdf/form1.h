#pragma once
// form1: a sample use of the PDF writer. Nothing in the program opens it; CreateSamplePdf writes a four-page
// document that exercises nearly every operation of korPDF.

#include <QWidget>

class QPushButton;
class QTableView;
class korPDF;

class form1 : public QWidget {
    Q_OBJECT
public:
    explicit form1(QWidget* parent = nullptr);

    // Writes "Defaut.pdf" into `folder` (empty: the program's folder), with the metrics of its "Fonts"
    // folder and the picture "Sample.jpg" found there.
    static void CreateSamplePdf(const QString& folder = {});
    // "Page " and the number, right-aligned in a cell 40 units in from the bottom and the sides.
    static void DrawPageFooter(korPDF& pdf, short pageNumber);

    QPushButton* Command1;
    QPushButton* Command2;
    QTableView* TDBGrid1;
};
