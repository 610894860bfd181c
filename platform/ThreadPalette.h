/*
 * Holds thread colours with optional names and codes in a list whose positions serve as colour
 * indices. A palette can be made from full thread records or from bare colours, and grows only at
 * its end, so existing indices keep their meaning.
 */
#pragma once

#include "platform/Export.h"
#include "platform/GColor.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// One thread of a palette: its colour, and optionally a name and a catalogue code.
class DRAW3D_API ThreadProperty {
public:
    ThreadProperty() = default;
    explicit ThreadProperty(GColor colour, std::string name = std::string(), std::string code = std::string())
        : colour_(colour), name_(std::move(name)), code_(std::move(code))
    {
    }

    GColor getColour() const { return colour_; }
    const std::string& getName() const { return name_; }
    const std::string& getCode() const { return code_; }

private:
    GColor colour_;
    std::string name_;
    std::string code_;
};

// The threads of a design, indexed by the stitches' colour index.
class DRAW3D_API ThreadPalette {
public:
    ThreadPalette() = default;
    explicit ThreadPalette(std::vector<ThreadProperty> threads) : threads_(std::move(threads)) {}
    explicit ThreadPalette(const std::vector<GColor>& colours)
    {
        threads_.reserve(colours.size());
        for (const GColor& colour : colours) {
            // Threads made from a bare colour have an empty name and code.
            threads_.emplace_back(colour);
        }
    }
    ThreadPalette(std::initializer_list<GColor> colours) : ThreadPalette(std::vector<GColor>(colours)) {}

    int length() const { return static_cast<int>(threads_.size()); }
    // The index is not checked and must lie in 0..length() - 1; a negative one turns into a huge
    // unsigned position.
    const ThreadProperty& operator[](int index) const { return threads_[static_cast<std::size_t>(index)]; }

    // Appending may reallocate the vector, which invalidates references obtained earlier from
    // operator[].
    void add(const ThreadProperty& thread) { threads_.push_back(thread); }
    const std::vector<ThreadProperty>& threads() const { return threads_; }

private:
    std::vector<ThreadProperty> threads_;
};
