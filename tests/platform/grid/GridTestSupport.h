#pragma once
// Fixtures of the grid tests: a small document with an item table, and input sent to a grid as a person's.

#include "platform/grid/Grid.h"
#include "platform/jet/Jet.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace gridtest {

// A new document at `path` with tblItems (ItemID autonumber, Description text, Quantity double) holding
// `rows` rows: "Item 1", 1.5; "Item 2", 3; …
inline jet::ConnectionPtr MakeItems(const QString& path, int rows) {
    jet::CreateDatabase(path);
    auto con = jet::Connection::Create();
    con->Open(path);
    con->Execute("CREATE TABLE tblItems (ItemID COUNTER PRIMARY KEY, Description TEXT(50), Quantity DOUBLE)");
    con->BeginTrans();
    for (int i = 1; i <= rows; ++i)
        con->Execute("INSERT INTO tblItems (Description, Quantity) VALUES (?, ?)",
                     {QStringLiteral("Item %1").arg(i), i * 1.5});
    con->CommitTrans();
    return con;
}

// The grid column of tblItems' Description.
inline constexpr int kDescription = 1;

inline jet::RecordsetPtr OpenItems(const jet::ConnectionPtr& con, bool readOnly = false) {
    auto rs = jet::Recordset::Create();
    rs->Open("SELECT * FROM tblItems ORDER BY ItemID", con, readOnly);
    return rs;
}

// The grid shown offscreen at a fixed size, laid out.
inline void Show(grid::Grid& g, int width = 600, int height = 300) {
    g.resize(width, height);
    g.show();
    QApplication::processEvents();
}

inline void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

// Types text into the current cell's editor and presses Enter.
inline void Type(grid::Grid& g, const QString& text) {
    if (!g.EditCurrentCell()) return;
    QWidget* editor = nullptr;
    for (QLineEdit* e : g.viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) editor = e;
    if (!editor) return;
    for (QChar c : text)
        Key(editor, 0, Qt::NoModifier, QString(c));
    Key(editor, Qt::Key_Return);
    QApplication::processEvents(); // the editor hands its text over on the next turn of the loop
}

inline QPoint CellCentre(grid::Grid& g, int absoluteRow, int col) {
    return g.visualRect(g.model()->index(absoluteRow, col)).center();
}

inline void Mouse(QWidget* w, QEvent::Type type, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

inline void Click(grid::Grid& g, int absoluteRow, int col, Qt::MouseButton button = Qt::LeftButton) {
    const QPoint p = CellCentre(g, absoluteRow, col);
    Mouse(g.viewport(), QEvent::MouseButtonPress, p, button);
    Mouse(g.viewport(), QEvent::MouseButtonRelease, p, button);
}

} // namespace gridtest
