#pragma once

#include "platform/DrawBuffer.h"
#include "render3d/Draw3D.h"
#include "render3d/Draw3DParam.h"
#include "support/RendererFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

// Plays a recorded sequence of renderer calls (tests/data/scenes/NAME.scene)
// into a new buffer, so that a picture a caller reported can be made again
// exactly. One call a line, '#' starts a comment:
//   param key=value ...   first: the view (xmin ymin xmax ymax), the buffer's
//                         width and height, and the record's fields by name
//   background 0xAARRGGBB the buffer's pixels before drawing
//   color C, mask_color C, ghost_color C, mask_mode 0|1, ghost_mode 0|1,
//   thread_width W, move X Y, line X Y, circle X Y R
// and then destroys the renderer.
// A line that cannot be read fails the test that plays it.
class ScenePlayer {
public:
    // Plays the scene and gives the renderer back; the picture is in buffer().
    explicit ScenePlayer(const std::string& name)
    {
        std::ifstream in(std::string(DRAW3D_TEST_DATA_DIR) + "/scenes/" + name + ".scene");
        if (!in) {
            ADD_FAILURE() << "no scene " << name;
            return;
        }
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            std::istringstream words(line.substr(0, line.find('#')));
            std::string call;
            if (!(words >> call)) {
                continue;
            }
            if (!play(call, words)) {
                ADD_FAILURE() << name << ".scene line " << number << ": " << line;
                return;
            }
        }
        renderer_ = RendererFixture<>();
    }

    const DrawBuffer& buffer() const { return *buffer_; }
    _DRAWRGBAQUAD at(int x, int y) const { return buffer_->getPixels()[y * buffer_->getWidth() + x]; }

private:
    bool play(const std::string& call, std::istringstream& words)
    {
        if (call == "param") {
            return start(words);
        }
        if (!renderer_) {
            return false;
        }
        Draw3D& r = *renderer_;
        double a = 0.0;
        double b = 0.0;
        double c = 0.0;
        if (call == "background") {
            std::uint32_t argb = 0;
            if (!(words >> std::hex >> argb)) {
                return false;
            }
            buffer_->fill({static_cast<unsigned char>(argb), static_cast<unsigned char>(argb >> 8),
                           static_cast<unsigned char>(argb >> 16), static_cast<unsigned char>(argb >> 24)});
            return true;
        }
        if (call == "color" || call == "mask_color" || call == "ghost_color") {
            unsigned long color = 0;
            if (!(words >> std::hex >> color)) {
                return false;
            }
            if (call == "color") {
                r.setColor(color);
            } else if (call == "mask_color") {
                r.setMaskColor(color);
            } else {
                r.setGhostColor(color);
            }
            return true;
        }
        if (call == "mask_mode" || call == "ghost_mode") {
            int on = 0;
            if (!(words >> on)) {
                return false;
            }
            call == "mask_mode" ? r.setMaskMode(on != 0) : r.setGhostMode(on != 0);
            return true;
        }
        if (call == "thread_width" && words >> a) {
            r.setThreadWidth(a);
            return true;
        }
        if ((call == "move" || call == "line") && words >> a >> b) {
            call == "move" ? r.moveTo(a, b) : r.lineTo(a, b);
            return true;
        }
        if (call == "circle" && words >> a >> b >> c) {
            r.drawCircle(a, b, c);
            return true;
        }
        return false;
    }

    // The record and buffer of a `param` line, and the renderer over them.
    bool start(std::istringstream& words)
    {
        _DRAW3DPARAM param;
        int width = 0;
        int height = 0;
        std::string field;
        while (words >> field) {
            const auto equals = field.find('=');
            if (equals == std::string::npos) {
                return false;
            }
            const std::string key = field.substr(0, equals);
            const double value = std::stod(field.substr(equals + 1));
            if (key == "xmin") {
                param.xMin = value;
            } else if (key == "ymin") {
                param.yMin = value;
            } else if (key == "xmax") {
                param.xMax = value;
            } else if (key == "ymax") {
                param.yMax = value;
            } else if (key == "width") {
                width = static_cast<int>(value);
            } else if (key == "height") {
                height = static_cast<int>(value);
            } else if (key == "threadWidth") {
                param.threadWidth = value;
            } else if (key == "maxStitchLength") {
                param.maxStitchLength = static_cast<int>(value);
            } else if (key == "minThreadPixels") {
                param.minThreadPixels = static_cast<int>(value);
            } else if (key == "maxThreadPixels") {
                param.maxThreadPixels = static_cast<int>(value);
            } else if (key == "flatThreadPixels") {
                param.flatThreadPixels = static_cast<int>(value);
            } else if (key == "flatWhenThin") {
                param.flatWhenThin = value != 0.0;
            } else {
                return false;
            }
        }
        buffer_ = std::make_unique<DrawBuffer>(width, height);
        param.buffer = buffer_.get();
        param.repeatableVariation = true;
        renderer_ = RendererFixture<>(param);
        return static_cast<bool>(renderer_);
    }

    std::unique_ptr<DrawBuffer> buffer_;
    RendererFixture<> renderer_;
};
