// The least a Qt Widgets program takes to put a window on the screen: one
// empty window of the main window's size, shown at once. The start-up
// benchmark times the program against it.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(400, 264);
    window.show();
    return QApplication::exec();
}
