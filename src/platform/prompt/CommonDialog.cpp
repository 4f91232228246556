/*
 * Builds a request from the object's properties, puts it to the current prompter and writes the
 * answer back once the user has accepted. The file methods share one loop, ShowFile, which
 * completes the chosen name before storing it. A cancelled dialog leaves the properties as they
 * were and returns through Cancelled().
 */
#include "platform/prompt/CommonDialog.h"

#include <QFileInfo>

namespace ui {

int CommonDialog::ShowOpen() {
    return ShowFile(false);
}
int CommonDialog::ShowSave() {
    return ShowFile(true);
}
int CommonDialog::ShowSaveDocument(const QString& ext) {
    return ShowFile(true, ext);
}

int CommonDialog::ShowFile(bool save, const QString& documentExt) {
    // The dialog's own question would be about the name as typed, not the completed one: it is asked here.
    const bool askHere = save && ConfirmOverwrite && !documentExt.isEmpty();
    // Kept apart from FileName, so that a name refused below and then cancelled leaves the
    // property untouched.
    QString proposed = FileName;
    for (;;) {
        FileRequest r;
        r.save = save;
        r.title = DialogTitle;
        r.filter = Filter;
        r.filterIndex = FilterIndex;
        r.initDir = InitDir;
        r.fileName = proposed;
        r.confirmOverwrite = ConfirmOverwrite && !askHere;
        const std::optional<QString> chosen = CurrentPrompter()->FileDialog(r);
        if (!chosen || chosen->isEmpty()) return Cancelled();
        QString path = *chosen;
        // With DefaultExt "dvp", "Job1" becomes "Job1.dvp", while "Job.2" already has the suffix
        // "2" and passes unchanged.
        if (save && !DefaultExt.isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += QLatin1Char('.') + DefaultExt;
        if (save) path = WithExtension(path, documentExt);
        if (askHere && QFileInfo::exists(path) &&
            MsgBox(path + QStringLiteral(" already exists.\nDo you want to replace it?"),
                   vbExclamation + vbYesNo, DialogTitle) != vbYes) {
            // The dialog reopens with the completed name just refused, ready to be edited.
            proposed = path;
            continue;
        }
        FileName = path;
        FileTitle = QFileInfo(path).fileName();
        return 0;
    }
}

int CommonDialog::ShowFont() {
    FontChoice initial{FontName, FontSize, FontBold, FontItalic, FontUnderline, FontStrikethru};
    const std::optional<FontChoice> chosen = CurrentPrompter()->FontDialog(initial, DialogTitle);
    if (!chosen) return Cancelled();
    FontName = chosen->name;
    FontSize = chosen->size;
    FontBold = chosen->bold;
    FontItalic = chosen->italic;
    FontUnderline = chosen->underline;
    FontStrikethru = chosen->strikethru;
    return 0;
}

QString WithExtension(const QString& name, const QString& ext) {
    return name.isEmpty() || name.endsWith(ext, Qt::CaseSensitive) ? name : name + ext;
}

} // namespace ui
