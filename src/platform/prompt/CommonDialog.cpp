#include "platform/prompt/CommonDialog.h"

#include <QFileInfo>

namespace ui {

int CommonDialog::ShowOpen() {
    return ShowFile(false);
}
int CommonDialog::ShowSave() {
    return ShowFile(true);
}

int CommonDialog::ShowFile(bool save) {
    FileRequest r;
    r.save = save;
    r.title = DialogTitle;
    r.filter = Filter;
    r.filterIndex = FilterIndex;
    r.initDir = InitDir;
    r.fileName = FileName;
    r.confirmOverwrite = ConfirmOverwrite;
    const std::optional<QString> chosen = CurrentPrompter()->FileDialog(r);
    if (!chosen || chosen->isEmpty()) return Cancelled();
    QString path = *chosen;
    if (save && !DefaultExt.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + DefaultExt;
    FileName = path;
    FileTitle = QFileInfo(path).fileName();
    return 0;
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

} // namespace ui
