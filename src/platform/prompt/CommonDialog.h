#pragma once
// The common dialog object a window owns: its properties persist from one use to the next, and with
// CancelError on, cancelling gives the error kErrCancel (32755) instead of a silent return.

#include "platform/prompt/Prompt.h"

namespace ui {

class CommonDialog {
public:
    QString Filter; // VB form, "Bill Files (*.dvp)|*.dvp"
    int FilterIndex = 1;
    QString FileName;  // the chosen path after ShowOpen/ShowSave; unchanged when cancelled
    QString FileTitle; // the chosen file's name without its folder
    QString InitDir;
    QString DialogTitle;
    QString DefaultExt; // appended (with a dot) to a saved name without an extension
    bool CancelError = false;
    // The save dialog's own question about an existing file; off where the caller asks its own.
    bool ConfirmOverwrite = true;
    int Flags = 0;

    QString FontName;
    double FontSize = 0;
    bool FontBold = false;
    bool FontItalic = false;
    bool FontUnderline = false;
    bool FontStrikethru = false;

    // 0, or kErrCancel when the user cancelled and CancelError is on (0 and no change when it is off).
    int ShowOpen();
    int ShowSave();
    // ShowSave for a document file of extension `ext` (".dvp"): the chosen name is completed by
    // WithExtension before any question about an existing file, so that the question is about the file
    // that will be written; No to it shows the dialog again.
    int ShowSaveDocument(const QString& ext);
    int ShowFont();

private:
    int ShowFile(bool save, const QString& documentExt = {});
    int Cancelled() const { return CancelError ? kErrCancel : 0; }
};

// A document's name as the program writes it: `name` with `ext` (".dvp") appended unless it already ends in
// exactly that extension ("Job1" and "Job.2" get it, "X.DVP" too, since only the exact extension is opened
// as a document). An empty name stays empty.
QString WithExtension(const QString& name, const QString& ext);

} // namespace ui
