/*
 * Judges media file names by their text alone, without touching the disk: one function maps the
 * extension to a content type, the other restricts characters and folder segments.
 */
#include "util/MediaPath.h"

#include <sstream>

namespace orvessa {

namespace {

bool endsWith(const std::string& s, const char* suffix) {
    std::string_view sv(suffix);
    // The length is compared first, as the subtraction would wrap around for a shorter name.
    return s.size() >= sv.size() && s.compare(s.size() - sv.size(), sv.size(), sv) == 0;
}

} // namespace

std::string mediaType(const std::string& path) {
    std::string lower;
    // Folds ASCII capitals only, so "A.JPG" matches ".jpg".
    for (char c : path) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (endsWith(lower, ".jpg") || endsWith(lower, ".jpeg")) return "image/jpeg";
    if (endsWith(lower, ".png")) return "image/png";
    if (endsWith(lower, ".gif")) return "image/gif";
    if (endsWith(lower, ".webp")) return "image/webp";
    return "";
}

bool safeMediaPath(const std::string& path) {
    if (path.empty() || path.size() > 255 || path[0] == '/') return false;
    for (char c : path)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '.' ||
              c == '_' || c == '-'))
            return false;
    // No empty, "." or ".." segments: the path stays inside the media folder.
    std::stringstream ss(path);
    std::string segment;
    while (std::getline(ss, segment, '/'))
        if (segment.empty() || segment == "." || segment == "..") return false;
    // getline reports no empty segment after a final slash: "a/b/" yields just "a" and "b", so
    // that case is tested here.
    return path.back() != '/';
}

} // namespace orvessa
