#pragma once

#include "platform/Export.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

// A 128-bit identifier naming a sequin shape. The all-zero identifier names nothing.
class DRAW3D_API VGUIDWrapper {
public:
    using Bytes = std::array<unsigned char, 16>;

    VGUIDWrapper() = default;
    // Only the integer 0 is meaningful here: it gives the empty handle.
    explicit VGUIDWrapper(int zero);
    explicit VGUIDWrapper(const Bytes& bytes) : bytes_(bytes) {}
    // Parses the canonical form xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx (hex digits of either case);
    // throws std::invalid_argument for any other text.
    explicit VGUIDWrapper(std::string_view text);

    VGUIDWrapper(const VGUIDWrapper&) = default;
    VGUIDWrapper& operator=(const VGUIDWrapper&) = default;
    ~VGUIDWrapper() = default;

    // The parsed identifier, or nothing when the text is not in canonical form.
    static std::optional<VGUIDWrapper> fromString(std::string_view text);
    // The identifier of the plain round sequin.
    static VGUIDWrapper roundShape();

    bool isValid() const;
    bool isCircle() const;

    // Canonical text form, lower-case hex.
    std::string toString() const;
    const Bytes& bytes() const { return bytes_; }

    bool operator==(const VGUIDWrapper& other) const { return bytes_ == other.bytes_; }
    bool operator!=(const VGUIDWrapper& other) const { return bytes_ != other.bytes_; }
    bool operator<(const VGUIDWrapper& other) const { return bytes_ < other.bytes_; }

private:
    Bytes bytes_{};
};
