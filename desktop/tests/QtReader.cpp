// Reads a design through QImageReader at a scaled size, as Qt programs do,
// and saves the picture: qt_reader [--interrupted] DESIGN SIZE OUT.png.
// Status 2 when the reader cannot read it. With --interrupted the reading
// runs on a thread that has been asked to stop (QThread::requestInterruption).

#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QThread>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const bool interrupted = argc == 5 && std::strcmp(argv[1], "--interrupted") == 0;
    if (interrupted) {
        --argc;
        ++argv;
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: qt_reader [--interrupted] DESIGN SIZE OUT.png\n");
        return 1;
    }
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    const QSize natural = reader.size();
    if (!natural.isValid()) {
        std::fprintf(stderr, "no size: %s\n", qPrintable(reader.errorString()));
        return 2;
    }
    // The size a viewer asks for: the natural one scaled to fit the box, rounded.
    const int side = QString::fromLocal8Bit(argv[2]).toInt();
    const bool wide = natural.width() >= natural.height();
    const int shorter = qRound(double(side) * (wide ? natural.height() : natural.width()) /
                               (wide ? natural.width() : natural.height()));
    reader.setScaledSize(wide ? QSize(side, shorter) : QSize(shorter, side));
    QImage image;
    if (interrupted) {
        QThread* thread = QThread::create([&] {
            QThread::currentThread()->requestInterruption();
            image = reader.read();
        });
        thread->start();
        thread->wait();
        delete thread;
    } else {
        image = reader.read();
    }
    if (image.isNull()) {
        std::fprintf(stderr, "not read: %s\n", qPrintable(reader.errorString()));
        return 2;
    }
    return image.save(QString::fromLocal8Bit(argv[3]), "PNG") ? 0 : 1;
}
