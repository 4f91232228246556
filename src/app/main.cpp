#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Dunvary");
    QMainWindow w;
    w.setWindowTitle("Dunvary");
    w.resize(1024, 768);
    w.show();
    return app.exec();
}
