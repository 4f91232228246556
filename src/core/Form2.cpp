/*
 * A click on the button reads the address from the settings, fetches it into memory, writes the
 * bytes to a local file and then fills the text box from that file. The two labels show source and
 * target before the fetch starts, so they stay readable when it fails.
 */
#include "core/Form2.h"

#include "core/Inet.h"
#include "core/mdlGlobal.h"
#include "platform/os/WriteTarget.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

Form2::Form2(QWidget* parent)
    : QDialog(parent), Command1(new QPushButton(this)), Label1(new QLabel(this)), Label2(new QLabel(this)),
      Text1(new QPlainTextEdit(this)), inet_(new Inet(this)) {
    setObjectName(QStringLiteral("Form2"));
    Command1->setObjectName(QStringLiteral("Command1"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Command1);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(Text1);
    Command1->setText(QStringLiteral("Download File"));
    connect(Command1, &QPushButton::clicked, this, &Form2::Command1_Click);
}

Form2::~Form2() = default;

bool Form2::DownloadFile(const QString& sSourceUrl, const QString& sLocalFile) {
    bool ok = false;
    // The whole body is fetched before the file is touched, so a failed download leaves an earlier
    // copy as it was.
    const QByteArray bytes = inet_->OpenURL(sSourceUrl, &ok);
    if (!ok) return false;
    return os::WriteWholeFile(sLocalFile, bytes);
}

QString ReleaseNotesAddress() {
    return Setting(settings::keys::ReleaseNotesUrl);
}

// The file name is appended directly to ConfigFolder, which must therefore end with a separator. A
// failed download or an unreadable file leaves the previous text showing.
void Form2::Command1_Click() {
    const QString address = ReleaseNotesAddress();
    // Into the configuration folder, where the program may write, not a fixed drive path.
    const QString localFile = ConfigFolder + QStringLiteral("releasenotes.txt");
    Label1->setText(address);
    Label2->setText(localFile);
    if (!DownloadFile(address, localFile)) return;
    QFile file(localFile);
    if (file.open(QIODevice::ReadOnly)) Text1->setPlainText(QString::fromLocal8Bit(file.readAll()));
}
