/*
 * Reads and writes shape identifiers as 36-character text: 32 hex digits and four dashes. The
 * throwing text constructor relies on fromString, which reports bad text with an empty optional.
 * Bytes are read and written in the same order, so text survives a round trip except that
 * upper-case digits come back in lower case.
 */
#include "platform/VGUIDWrapper.h"

#include <stdexcept>

namespace {

constexpr std::string_view kRoundShapeText = "6a1f0c3e-52b4-4d8a-9e07-3c5b81f2d460";
constexpr std::size_t kTextLength = 36;

bool isDashPosition(std::size_t i)
{
    return i == 8 || i == 13 || i == 18 || i == 23;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

VGUIDWrapper::VGUIDWrapper(int zero)
{
    if (zero != 0) {
        throw std::invalid_argument("a shape identifier is made from the integer 0 only");
    }
}

VGUIDWrapper::VGUIDWrapper(std::string_view text)
{
    const std::optional<VGUIDWrapper> parsed = fromString(text);
    if (!parsed) {
        throw std::invalid_argument("not a shape identifier: " + std::string(text));
    }
    bytes_ = parsed->bytes_;
}

std::optional<VGUIDWrapper> VGUIDWrapper::fromString(std::string_view text)
{
    // Checking the length first keeps every text[i] below within bounds.
    if (text.size() != kTextLength) {
        return std::nullopt;
    }
    Bytes bytes{};
    std::size_t nibble = 0;
    for (std::size_t i = 0; i < kTextLength; ++i) {
        if (isDashPosition(i)) {
            if (text[i] != '-') {
                return std::nullopt;
            }
            continue;
        }
        const int value = hexValue(text[i]);
        if (value < 0) {
            return std::nullopt;
        }
        // Two digits fill one byte, high half first: "3c" stores 3, then 3 * 16 + 12 = 60.
        bytes[nibble / 2] = static_cast<unsigned char>(bytes[nibble / 2] << 4 | value);
        ++nibble;
    }
    return VGUIDWrapper(bytes);
}

VGUIDWrapper VGUIDWrapper::roundShape()
{
    // Parsed once, on the first call, so it also works during static initialisation elsewhere. The
    // dereference is unchecked, so the constant must stay well-formed.
    static const VGUIDWrapper round = *fromString(kRoundShapeText);
    return round;
}

bool VGUIDWrapper::isValid() const
{
    for (unsigned char byte : bytes_) {
        if (byte != 0) {
            return true;
        }
    }
    return false;
}

bool VGUIDWrapper::isCircle() const
{
    return *this == roundShape();
}

std::string VGUIDWrapper::toString() const
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(kTextLength);
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        // Dashes before bytes 4, 6, 8 and 10 land at characters 8, 13, 18 and 23, where
        // isDashPosition expects them.
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text.push_back('-');
        }
        text.push_back(digits[bytes_[i] >> 4]);
        text.push_back(digits[bytes_[i] & 0x0F]);
    }
    return text;
}
