#pragma once
// One owner for the edit a window holds in a grid: the cell still being typed and a change the file refused.
// Every way the window can end (another row, Close, its title-bar X, Esc, File > Exit, opening another file,
// the window that owns it closing) settles the edit through Settle(): it is written whole, or dropped and
// said, or (where the way out allows a retry) kept with the window staying open. None drops a cell unsaid or
// writes half of one.
//
// A grid bound to a recordset makes its own PendingEdit as it binds, speaking in the words of EditVoice; a
// window that gives its own write, drop and say steps makes one for the grid instead, which replaces the
// grid's. While one exists it is listed, so that File > Exit and opening another file settle every open
// window's edit first (SettleAllEdits), and Esc in a grid that holds a row settles it as EditEnd::Cancel.
// A close request to a window (its title-bar X, the desktop's close key, close()) settles the edits held in
// it as EditEnd::Close before the window's own handler runs; one kept refuses the close.

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace grid {

class Grid;

// Why the held edit is settled now.
enum class EditEnd {
    RowMove,      // the current row is about to change
    Close,        // the window's Close or its title-bar X
    Cancel,       // Esc: the held edit is undone, nothing is written
    OpenOther,    // another or a recent file opens in the window's place
    Exit,         // File > Exit, or the main window closing
    OwnerClosing, // the window that owns this one is going: this one cannot stay
};

// What Settle() did.
enum class Settled {
    Nothing, // nothing was held
    Written, // the edit was written whole
    Dropped, // undone (Esc), or refused where no retry can be offered (said)
    Kept,    // refused again where the way out allows a retry (said): the window stays, the edit held
};

// Whether a way out may leave the window open to try a refused edit again.
bool OffersRetry(EditEnd why);

class PendingEdit {
public:
    struct Steps {
        // Writes what is held, whole: the grid's pending row and any refused edit the window keeps besides.
        // False when it is refused; `why` then says why in the user's words ("the bill … could not be
        // written: another program is using the file. Close it there and try again."). Says nothing itself.
        // Unset: the grid's pending row is written by Grid::Update().
        std::function<bool(QString* why)> write;
        // Whether the window holds a refused edit apart from the grid's pending row. Unset: never.
        std::function<bool()> heldBesides;
        // Undoes what the window holds besides the grid's row (the grid's pending row is discarded here).
        std::function<void()> drop;
        // Names what is held, for the messages ("The Supply Cost typed for Timber post").
        std::function<QString()> describe;
        // Says a message where the user is. Unset: nothing is said (tests read LastMessage()).
        std::function<void(const QString& text)> say;
    };

    // The window's own pending edit for `grid`: it replaces the one the grid made for itself.
    PendingEdit(Grid* grid, Steps steps);
    ~PendingEdit();
    PendingEdit(const PendingEdit&) = delete;
    PendingEdit& operator=(const PendingEdit&) = delete;

    // True while a cell is being typed, the grid's row holds a change or the window holds a refused edit.
    bool Held() const;
    // Settles what is held as `why` requires: a typed cell is handed over first (as leaving it would; one its
    // column refuses and the grid reverts counts as dropped, said by the column), then the held change
    // written whole; refused, it is kept (said, with a retry) where `why` allows a retry,
    // otherwise dropped and said. Cancel drops without writing.
    Settled Settle(EditEnd why);
    // True when the window may go on with `why` (Settle gave anything but Kept).
    bool SettledFor(EditEnd why) { return Settle(why) != Settled::Kept; }
    // Whether the edited grid lies in `window`.
    bool LiesIn(const QWidget* window) const;
    // Gives the grid the keyboard, so that Esc or a retry reaches it.
    void FocusGrid() const;

    // True while Settle() runs: a refusal the window's own handlers meet then (the typed cell handed over,
    // the write) stays unsaid by them; Settle() says once what became of the edit.
    bool Settling() const { return settling_; }

    // The last message said (for tests and for windows that show it themselves).
    QString LastMessage() const { return lastMessage_; }

private:
    friend class Grid;
    struct GridsOwn {};
    PendingEdit(Grid* grid, Steps steps, GridsOwn);
    void Say(const QString& text);
    void DropAll();
    QString What() const;

    QPointer<Grid> grid_;
    Steps steps_;
    QString lastMessage_;
    bool settling_ = false; // a write's own message box may pump events that settle again
};

// The words a grid's held edit is said in: "The Description typed for Gravel was not saved: the library
// /p/lib.dvl could not be written: another program is using the file. Close it there and try again.", and the
// steps that write, drop and say it. A grid's own pending edit speaks so with nothing set.
struct EditVoice {
    // The file, as the messages name it before its path ("the library"); empty: "the file".
    QString document;
    // Where the row typed in is, as the messages say it after "typed": "for Gravel", "in Cat1".
    std::function<QString()> where;
    // What follows a row written whole (a re-costing, a rename carried on), with the columns typed.
    std::function<void(const QStringList& captions)> written;
    // Writes what the grid holds; unset: its pending row (Grid::Update). False when refused, with the
    // refusal's number and text.
    std::function<bool(int* number, QString* text)> write;
    // Whether something is held beside the grid's row, and its undoing.
    std::function<bool()> heldBesides;
    std::function<void()> drop;
    // Says a message; unset: a message box.
    std::function<void(const QString& text)> say;
};
// The steps for `grid` in that voice. A row the grid writes itself (another row made current) and the file
// refuses is said in the same words while the steps exist. Made before the window connects its own
// AfterColUpdate handlers, so that the columns typed are known when a handler writes the row.
PendingEdit::Steps VoicedSteps(Grid* grid, EditVoice voice);

// Settles `edits` one after another in the order given, passing over any that closed meanwhile: false at the
// first one kept (refused where the way out allows a retry), whose grid then takes the keys again; those
// after it are left as they are. The one loop every window's way out settles its edits through.
bool SettleInTurn(const QList<PendingEdit*>& edits, EditEnd why);
// Settles the held edit of every open window, in the order they were made, latest first (a window a later
// one belongs to comes after it). False when one was kept: the exit or the opening must not go on.
bool SettleAllEdits(EditEnd why);
// Settles the held edits whose grid lies in `window` (a window that owns another settles that one's edit
// as OwnerClosing before closing it). False when one was kept.
bool SettleEditsIn(const QWidget* window, EditEnd why);
// The edits open now (for tests).
int OpenPendingEdits();

} // namespace grid
