/*
 * Splits bytes into lines in one pass, dropping CRs and ending a line at LF, at NUL or when its
 * text reaches limit.
 */
#include "fuzz/line_model.h"

std::vector<ModelLine> ModelLines(std::string_view bytes, size_t limit) {
    std::vector<ModelLine> lines;
    ModelLine current;
    size_t start = 0;  // Where the current line began.
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(bytes[i]);
        const bool terminator = byte == 0x0A || byte == 0x00;
        if (!terminator && byte != 0x0D) current.text.push_back(static_cast<char>(byte));
        // With limit 3, "abc\n" gives "abc" ending at 3, then an empty line ending at 4 for the
        // LF.
        if (terminator || current.text.size() == limit) {
            current.end = i + 1;
            lines.push_back(std::move(current));
            current = ModelLine();
            start = i + 1;
        }
    }
    if (start < bytes.size()) {
        current.end = bytes.size();
        lines.push_back(std::move(current));
    }
    return lines;
}
