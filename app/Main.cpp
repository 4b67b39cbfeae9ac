// Program entry: the application, its look and the one window.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("VELORA");
    window.show();
    return app.exec();
}
