#pragma once
// What the three import windows of the older shared databases share: the list of what the older database
// holds, Convert and Cancel, the common dialog, and the load that asks for the older database and lists it.
// A file that cannot be listed is a message, and the window stays.

#include "import/OlderDatabase.h"
#include "platform/mdb/Mdb.h"
#include "platform/os/RunStop.h"
#include "platform/prompt/CommonDialog.h"
#include "platform/prompt/Prompt.h"

#include <QWidget>
#include <memory>

class QListWidget;
class QPushButton;

class OlderImportWindow : public QWidget {
    Q_OBJECT
public:
    // The selected list entry's text; empty when nothing is selected.
    QString SelectedName() const;
    // Whether an entry is selected (an entry's name may be empty).
    bool HasSelection() const;
    // The older database the last listing opened (nullptr when none is open).
    mdb::Database* Older() const { return older_.get(); }

    QListWidget* List = nullptr; // lstProjects or lstTemplates
    QPushButton* cmdConvert = nullptr;
    QPushButton* cmdCancel = nullptr;
    ui::CommonDialog CommonDialog1;

protected:
    // `prefix` names the entries ("data-", "slib-"; empty for templates); `openFilter` is the open dialog's.
    OlderImportWindow(const QString& name, const QString& caption, const QString& prefix, QWidget* parent);
    // The load: centred, the open dialog, and the listing of the chosen file (an empty list when cancelled).
    void LoadOlderDatabase(const QString& openFilter);
    // Connects to the older database at `path` and fills the list; a failure is reported and the names
    // listed before it stay.
    void ListOlder(const QString& path);
    // The main window, which owns the template and library windows; nullptr when none is up.
    static QWidget* MainWindow();
    // Whether the conversion may write a new file at `path`: a file open in the program is refused ("Please
    // make sure…") and an existing one is replaced only when the user says Yes.
    static bool MayWriteNewFile(const QString& path);
    // "Error in getting the data", with the reason when the source rows were refused for one.
    static void NoData(const QString& why);
    // That the conversion of `entry` was stopped by the user before anything was written (information).
    static void ConversionStopped(const QString& entry);
    // Whether an entry of the list is chosen for Convert; when none is, says so (or that the older
    // database holds none) and the answer is false.
    bool EntryChosen() const;
    // The list's text size in points.
    void SetListPointSize(double points);
    // Shown in front and given the focus.
    void BringToFront();
    // The list and buttons laid out in a fixed window of that size (twips).
    void LayOutFixed(int width, int height, int listHeight);
    // While it lives, for a read of the older database or a conversion: the busy pointer, this window
    // disabled, and the progress window saying what is read while the reader program runs, which keeps the
    // program drawn; its Abort stops the read.
    class Reading {
    public:
        explicit Reading(OlderImportWindow* window);
        ~Reading();
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;
        // Whether the user pressed Abort meanwhile: a read that failed then was stopped, not refused.
        bool Stopped() const { return stop_.Requested(); }
        // The stop the progress window's Abort requests, for the conversion's own progress.
        const os::RunStop& Stop() const { return stop_; }

    private:
        OlderImportWindow* window_;
        ui::WaitCursor busy_;
        os::RunStop stop_;
    };
    // The converter behind Convert.
    virtual void Convert() = 0;
    // Releases the older database.
    void ReleaseOlder() { older_.reset(); }

private:
    // What the entries are, in the plural ("bills") and one of them ("bill").
    QString Entries() const;
    QString Entry() const;

    QString prefix_;
    std::unique_ptr<mdb::Database> older_;
};
