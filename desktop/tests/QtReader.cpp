// Reads a design through QImageReader at a scaled size, as Qt programs do,
// and saves the picture: qt_reader DESIGN SIZE OUT.png. Status 2 when the
// reader cannot read it.

#include <QCoreApplication>
#include <QImage>
#include <QImageReader>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: qt_reader DESIGN SIZE OUT.png\n");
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
    const QImage image = reader.read();
    if (image.isNull()) {
        std::fprintf(stderr, "not read: %s\n", qPrintable(reader.errorString()));
        return 2;
    }
    return image.save(QString::fromLocal8Bit(argv[3]), "PNG") ? 0 : 1;
}
