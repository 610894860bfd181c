/*
 * Turns the text of Linux control group files and CPU masks into a core count, working only on the
 * strings and numbers passed in and keeping no state between calls. The group path from cgroupOf
 * and the mount from cgroupMount, both asked for with the same `unified` value, combine in
 * cgroupFolder to give a folder. The quota parsers both end in coresForQuota, whose result
 * usableCoresFrom weighs against an affinity count. Malformed text and an absent limit both come
 * back as an empty optional, so a caller can't tell them apart.
 */
#include "cli/CoreLimits.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace {

// Surrounding whitespace is dropped, so a file's final newline does no harm, but the rest must be
// one number: "12x" stops short of the end and "1 2" does too. A value too large for long long
// sets errno, which is why errno is cleared first.
std::optional<long long> wholeNumber(const std::string& text)
{
    std::size_t start = text.find_first_not_of(" \t\r\n");
    std::size_t end = text.find_last_not_of(" \t\r\n");
    if (start == std::string::npos) {
        return std::nullopt;
    }
    const std::string digits = text.substr(start, end - start + 1);
    errno = 0;
    char* stop = nullptr;
    const long long value = std::strtoll(digits.c_str(), &stop, 10);
    if (errno != 0 || stop != digits.c_str() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

std::vector<std::string> splitOn(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) {
        parts.push_back(part);
    }
    // getline yields no last empty piece after a trailing separator, so it is added here: "a,"
    // gives "a" and "". Empty text gives no pieces.
    if (!text.empty() && text.back() == separator) {
        parts.emplace_back();
    }
    return parts;
}

// Compares whole items, so "cpu" is found in "cpu,cpuacct" but not in "cpuset".
bool listHas(const std::string& commaList, const std::string& word)
{
    for (const std::string& item : splitOn(commaList, ',')) {
        if (item == word) {
            return true;
        }
    }
    return false;
}

bool octal(char c)
{
    return c >= '0' && c <= '7';
}

// mountinfo writes a space, tab, newline and backslash in a path as \ooo.
std::string unescapeMountPath(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // All three digits must be present, otherwise the backslash is kept as it stands. "\040"
        // is octal for 32, a space.
        const bool escaped = text[i] == '\\' && i + 3 < text.size() && octal(text[i + 1]) && octal(text[i + 2]) &&
                             octal(text[i + 3]);
        if (escaped) {
            out.push_back(static_cast<char>(std::strtol(text.substr(i + 1, 3).c_str(), nullptr, 8)));
            i += 3;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

}  // namespace

std::optional<int> coresForQuota(long long quota, long long period)
{
    if (quota <= 0 || period <= 0) {
        return std::nullopt;
    }
    // Testing the remainder rounds up without adding to quota, which could overflow: 150000 /
    // 100000 is 1, remainder 50000, so 2. The cap below keeps the cast within int.
    const long long cores = quota / period + (quota % period != 0 ? 1 : 0);
    return static_cast<int>(std::min<long long>(cores, 1 << 20));
}

std::optional<int> coresFromCpuMax(const std::string& text)
{
    std::istringstream in(text);
    std::string quota;
    std::string period;
    if (!(in >> quota >> period) || quota == "max") {
        return std::nullopt;
    }
    const std::optional<long long> q = wholeNumber(quota);
    const std::optional<long long> p = wholeNumber(period);
    if (!q || !p) {
        return std::nullopt;
    }
    return coresForQuota(*q, *p);
}

std::optional<int> coresFromCfsQuota(const std::string& quotaText, const std::string& periodText)
{
    const std::optional<long long> quota = wholeNumber(quotaText);
    const std::optional<long long> period = wholeNumber(periodText);
    if (!quota || !period) {
        return std::nullopt;
    }
    return coresForQuota(*quota, *period);
}

std::optional<std::string> cgroupOf(const std::string& procSelfCgroup, bool unified)
{
    for (const std::string& line : splitOn(procSelfCgroup, '\n')) {
        // hierarchy-ID:controller-list:path, the path holding any colons.
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) {
            continue;
        }
        const std::string id = line.substr(0, first);
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        const bool isUnified = id == "0" && controllers.empty();
        // The v2 line looks like "0::/a", with no controllers; a v1 line like "4:cpu,cpuacct:/a"
        // must list cpu.
        if (unified ? isUnified : (!isUnified && listHas(controllers, "cpu"))) {
            return path;
        }
    }
    return std::nullopt;
}

std::optional<CgroupMount> cgroupMount(const std::string& mountInfo, bool unified)
{
    for (const std::string& line : splitOn(mountInfo, '\n')) {
        std::istringstream in(line);
        std::vector<std::string> fields;
        for (std::string field; in >> field;) {
            fields.push_back(field);
        }
        // id parent major:minor root mount-point options [optional fields] - type source super-options
        const auto dash = std::find(fields.begin(), fields.end(), "-");
        if (fields.size() < 5 || dash == fields.end() || fields.end() - dash < 3 || dash - fields.begin() < 6) {
            continue;
        }
        const std::string& type = *(dash + 1);
        const std::string& superOptions = *(dash + 3);
        if (unified ? type == "cgroup2" : (type == "cgroup" && listHas(superOptions, "cpu"))) {
            // Unescaping waits until the line is split, since a decoded space would break a path
            // into two fields.
            return CgroupMount{unescapeMountPath(fields[3]), unescapeMountPath(fields[4])};
        }
    }
    return std::nullopt;
}

std::string cgroupFolder(const CgroupMount& mount, const std::string& group)
{
    // Inside a container the mount's root is often the group itself.
    std::string below = group;
    if (mount.root != "/") {
        // The character after the prefix must end a path component: root "/a/b" matches "/a/b/c",
        // leaving "/c", but not "/a/bc". A group outside the root falls back to the mount point
        // itself.
        if (group.compare(0, mount.root.size(), mount.root) == 0 &&
            (group.size() == mount.root.size() || group[mount.root.size()] == '/')) {
            below = group.substr(mount.root.size());
        } else {
            below.clear();
        }
    }
    std::string folder = mount.mountPoint;
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    if (!below.empty() && below != "/") {
        folder += below.front() == '/' ? below : "/" + below;
    }
    return folder;
}

int coresInMask(std::uint64_t mask)
{
    int cores = 0;
    // Each step clears the lowest set bit, so 1011 becomes 1010, 1000, then 0: three cores.
    for (; mask != 0; mask &= mask - 1) {
        ++cores;
    }
    return cores;
}

std::optional<int> coresInMask(const std::string& hexMask)
{
    std::string digits = hexMask;
    if (digits.compare(0, 2, "0x") == 0 || digits.compare(0, 2, "0X") == 0) {
        digits = digits.substr(2);
    }
    if (digits.empty()) {
        return std::nullopt;
    }
    int cores = 0;
    for (const char c : digits) {
        if (c == ',') {
            continue;  // the kernel's groups of 32 bits
        }
        int value = 0;
        if (c >= '0' && c <= '9') {
            value = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            value = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            value = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        // Counting digit by digit lets a mask exceed 64 bits; "ff" is 4 + 4 = 8.
        cores += coresInMask(static_cast<std::uint64_t>(value));
    }
    return cores;
}

// A quota can only lower the count: 8 cores with quota 2 give 2, 2 with quota 4 stay 2. An
// affinity of 0, as from an empty mask, counts as 1.
int usableCoresFrom(int affinityCores, std::optional<int> quotaCores)
{
    int cores = std::max(1, affinityCores);
    if (quotaCores) {
        cores = std::min(cores, *quotaCores);
    }
    return std::max(1, cores);
}
