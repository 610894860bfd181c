// The Qt image format plugin: Qt and KDE programs read a design as a picture,
// at the scaled size they ask for. It runs inside the host program: failures
// are a false read(), never an exception, and memory is bounded first; a
// reading stops when its thread is asked to (QThread::requestInterruption),
// else after the thumbnails' time limit.

#include "api/Files.h"
#include "api/Thumbnail.h"
#include "desktop/DesktopTypes.h"

#include <QFileDevice>
#include <QImage>
#include <QImageIOHandler>
#include <QImageIOPlugin>
#include <QSize>
#include <QThread>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

using namespace draw3d;

namespace {

// Formats named by an extension of the MIME package (Qt passes the file's
// suffix), or by the plugin's own name.
bool namesDesignFormat(const QByteArray& format)
{
    if (format == "draw3d") {
        return true;
    }
    const QByteArray lower = format.toLower();
    for (const char* const* extension = kDesktopExtensions; *extension != nullptr; ++extension) {
        if (lower == *extension) {
            return true;
        }
    }
    return false;
}

// True when the first bytes carry a design format's signature.
bool hasDesignSignature(QIODevice* device)
{
    if (device == nullptr || !device->isOpen() || !device->isReadable()) {
        return false;
    }
    const QByteArray head = device->peek(4096);
    return findDesignFormat(std::vector<unsigned char>(head.begin(), head.end()), std::string()) != nullptr;
}

class DesignHandler : public QImageIOHandler {
public:
    bool canRead() const override
    {
        if (namesDesignFormat(format())) {
            return true;
        }
        if (hasDesignSignature(device())) {
            setFormat("draw3d");
            return true;
        }
        return false;
    }

    bool read(QImage* image) override
    {
        try {
            DesignThumbnail& thumbnail = design();
            // Qt's one way to ask a reading to stop: the interruption of the
            // thread it runs on, which is safe to ask from another thread.
            const QThread* reading = QThread::currentThread();
            thumbnail.stopWhen([reading] { return reading->isInterruptionRequested(); });
            const Box size = scaledSize_.isValid() && !scaledSize_.isEmpty()
                                 ? Box{scaledSize_.width(), scaledSize_.height()}
                                 : thumbnail.naturalSize();
            const Picture picture = thumbnail.drawAtSize(size);
            const DrawBuffer& pixels = picture.pixels;
            QImage result(pixels.getWidth(), pixels.getHeight(), QImage::Format_RGBA8888);
            if (result.isNull()) {
                return false;
            }
            for (int y = 0; y < pixels.getHeight(); ++y) {
                const _DRAWRGBAQUAD* from = pixels.getPixels() + static_cast<std::size_t>(y) * pixels.getWidth();
                uchar* to = result.scanLine(y);
                for (int x = 0; x < pixels.getWidth(); ++x) {
                    to[4 * x] = from[x].red;
                    to[4 * x + 1] = from[x].green;
                    to[4 * x + 2] = from[x].blue;
                    to[4 * x + 3] = from[x].alpha;
                }
            }
            *image = result;
            return true;
        } catch (const std::exception& error) {
            qWarning("draw3d: %s", error.what());
            return false;
        }
    }

    bool supportsOption(ImageOption option) const override { return option == Size || option == ScaledSize; }

    QVariant option(ImageOption option) const override
    {
        if (option != Size) {
            return option == ScaledSize ? QVariant(scaledSize_) : QVariant();
        }
        try {
            const Box natural = const_cast<DesignHandler*>(this)->design().naturalSize();
            return QSize(natural.width, natural.height);
        } catch (const std::exception&) {
            return QVariant();
        }
    }

    void setOption(ImageOption option, const QVariant& value) override
    {
        if (option == ScaledSize) {
            scaledSize_ = value.toSize();
        }
    }

private:
    // The design, read once from the device: its name, when it has one, gives
    // the format of a file whose content does not. Throws ThumbnailError.
    DesignThumbnail& design()
    {
        if (!design_) {
            const qint64 size = device()->size();
            if (size > static_cast<qint64>(kMaxInputBytes)) {
                throw ThumbnailError("the file is too large for a design");
            }
            const QByteArray all = device()->readAll();
            const std::vector<unsigned char> bytes(all.begin(), all.end());
            const QFileDevice* file = qobject_cast<const QFileDevice*>(device());
            const std::string name = file != nullptr ? file->fileName().toStdString() : std::string();
            design_.emplace(bytes, name, name.empty() ? "the design" : name, kThumbnailMemoryLimit);
        }
        return *design_;
    }

    QSize scaledSize_;
    std::optional<DesignThumbnail> design_;
};

}  // namespace

class DesignImagePlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "draw3d.json")

public:
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override
    {
        return namesDesignFormat(format) || hasDesignSignature(device) ? CanRead : Capabilities();
    }

    QImageIOHandler* create(QIODevice* device, const QByteArray& format) const override
    {
        auto* handler = new DesignHandler;
        handler->setDevice(device);
        handler->setFormat(format);
        return handler;
    }
};

#include "QtImagePlugin.moc"
