// Fuzzes the message view's model: a sequence of operations as the user and the program cause
// them, on a model with fixed metrics, checked after each against view_reference.h and against
// what rows, the scroll bar, reading units and copies must be whatever the layout. Every call
// into the model is in this file.
//
// Input: byte 0 chooses the view: bit 0 clear for word wrap (the program's view), bits 1 to 3
// its capacity, bit 4 the whole check after every operation (else only at the end and where an
// operation asks for it), bits 5 and 6 the rows a wheel's notch scrolls. Then operations: a byte
// whose value modulo kOperations names one, its top bit set to leave the host's repaint and scroll
// bar for later, followed by the operation's argument bytes. Bytes past the end read as 0.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/view_reference.h"
#include "view/view_model.h"
#include "view/view_paint.h"
#include "view/view_units.h"

namespace view {

namespace {

// Traps when condition fails, naming the check's line first.
void Require(bool condition, int line = __builtin_LINE()) {
    if (condition) return;
    std::fprintf(stderr, "view_model_fuzzer.cpp:%d: check failed\n", line);
    __builtin_trap();
}

class Bytes {
  public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Done() const { return at_ >= size_; }
    uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
    int8_t Signed() { return static_cast<int8_t>(Next()); }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

constexpr int64_t kCapacities[] = {16, 64, 200, 1000, 4096, 50, 333, 2000};
// A page unit is found by walking rows from the top of the view: pages are tiled only while the
// text has few enough rows that this costs little.
constexpr size_t kMostRowsForPages = 120;
constexpr double kStartWidth = 96;
constexpr double kStartHeight = 88;
constexpr int64_t kWheelRows[] = {3, 1, kWheelPage, 0};
// What the program puts before each line of a sender, and two that the store cannot hold once.
const std::string kPrefixes[] = {"[From 10.0.0.7]\t", "[From 192.168.100.200]\t", "",
                                 "[From " + std::string(40, '9') + "]\t"};

enum Operation : uint8_t {
    kAppend,      // n, then n bytes: characters, 0 standing for a line feed
    kAppendLong,  // character (0: a letter), count in sixteens, flags: 1 a line feed after
    kFlush,
    kClear,
    kReplace,  // offset, signed length, n (up to 7), n characters
    kResize,   // width and height, in twos
    kMetrics,  // set
    kKey,      // key, modifiers
    kPress,    // button, x, y, clicks (bit 2: as the system reports it, bit 0 its double click),
               // modifiers
    kMove,     // x, y (far outside too)
    kRelease,  // button, x, y
    kWheel,    // signed eighths of a notch
    kScrollBar,
    kScrollStep,  // step, bit 3: the bar across
    kAccess,      // unit, offset, x, y
    kTime,        // autoscroll ticks, 8 ms steps of time; the notice due, else one now
    kCopy,
    kSelect,      // anchor, caret
    kShowOffset,  // offset
    kWholeCheck,
    kScrollSideways,  // x
    kAppendLines,     // prefix (of kPrefixes), n (up to 5), then each line: length, characters
    kOperations
};

ViewMetrics ModelMetrics(const ReferenceMetrics& reference) {
    ViewMetrics metrics;
    metrics.advances.of = reference.advance;
    metrics.advances.wide = reference.wide;
    metrics.advances.tabStop = reference.tabStop;
    metrics.rowHeight = reference.rowHeight;
    metrics.ascent = reference.ascent;
    return metrics;
}

struct Run {
    Run(int64_t capacity, bool wrap) : model(capacity, wrap, true) { text.capacity = capacity; }

    ViewModel model;
    ReferenceText text;
    ReferenceMetrics metrics = MetricsSet(0);
    std::u16string told;  // The text as assistive technology holds it from the notices.
    bool wholeChecks = false;
    int64_t wheelRows = 3;
    int64_t nowMs = 0;
    int64_t noticeAtMs = -1;  // when the notice the model asked for is due; -1: none waits
};

int64_t HeldLength(const Run& run) { return static_cast<int64_t>(run.text.Held().size()); }

std::u16string_view HeldRange(const Run& run, int64_t from, int64_t to) {
    return run.text.Held().substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
}

// An offset from a byte: from a little before the text to a little past it.
int64_t OffsetFrom(const Run& run, uint8_t byte) {
    return static_cast<int64_t>(byte) * (HeldLength(run) + 4) / 255 - 2;
}

// A coordinate from a byte: inside the view mostly, a little outside on both sides.
double CoordinateFrom(double size, uint8_t byte) {
    return (static_cast<double>(byte) - 16) * (size + 32) / 224;
}

double BreakWidth(const Run& run) { return std::max(1.0, run.model.viewWidth - 2 * kViewMargin); }

int64_t ExpectedPageRows(const Run& run) {
    const auto rows =
        static_cast<int64_t>((run.model.viewHeight - 2 * kViewMargin) / run.metrics.rowHeight);
    return std::max<int64_t>(1, rows);
}

// The selection, by the model's own offsets, as the reference holds it.
std::u16string_view ReferenceSelection(Run& run) {
    const int64_t anchor = AnchorOffset(run.model);
    const int64_t caret = CaretOffset(run.model);
    Require(anchor >= 0 && anchor <= HeldLength(run));
    Require(caret >= 0 && caret <= HeldLength(run));
    return HeldRange(run, std::min(anchor, caret), std::max(anchor, caret));
}

void CheckText(Run& run) {
    Require(Length(run.model) == HeldLength(run));
    Require(Length(run.model) <= run.text.capacity);
    Require(TextOf(run.model, 0, Length(run.model)) == run.text.Held());
    Require(SelectedText(run.model) == ReferenceSelection(run));
}

// A row's characters as the model gives them: within the text, no line break inside, and
// fitting the width when the text wraps.
void CheckRowText(Run& run, int64_t from, int64_t to) {
    Require(from >= 0 && from <= to && to <= HeldLength(run));
    const std::u16string_view characters = HeldRange(run, from, to);
    Require(characters.find(u'\n') == std::u16string_view::npos);
    if (run.model.wordWrap) Require(RowFits(run.metrics, characters, BreakWidth(run)));
}

// Where the row after one that ends at `to` starts: past the line break that ends its line.
int64_t NextRowStart(const Run& run, int64_t to) {
    return to < HeldLength(run) && run.text.Held()[static_cast<size_t>(to)] == u'\n' ? to + 1 : to;
}

void CheckPainted(Run& run, const std::vector<PaintRow>& rows) {
    Require(!rows.empty());
    // The top of the view is a row of the text.
    Require(UnitAtOffset(run.model, ReadingUnit::Row, rows.front().from).first ==
            rows.front().from);
    for (size_t i = 0; i < rows.size(); ++i) {
        const PaintRow& row = rows[i];
        CheckRowText(run, row.from, row.to);
        Require(row.x.size() == static_cast<size_t>(row.to - row.from + 1));
        Require(std::is_sorted(row.x.begin(), row.x.end()));
        Require(row.from <= row.selFrom && row.selFrom <= row.selTo && row.selTo <= row.to);
        if (i + 1 < rows.size()) {
            const int64_t next = NextRowStart(run, row.to);
            Require(rows[i + 1].from == next);
            // A row that ends inside a line is not empty.
            Require(next > row.to || row.to > row.from);
        }
    }
}

// A surface that checks what the paint routine asks of it.
class CheckingSurface : public Surface {
  public:
    explicit CheckingSurface(const Run& run) : run_(run) {}
    void FillSelection(const ViewBox& box) override { Require(box.width >= 0); }
    void DrawCharacters(std::u16string_view characters, std::span<const double> x, double,
                        Ink) override {
        Require(!characters.empty() && x.size() == characters.size());
        Require(std::is_sorted(x.begin(), x.end()));
    }
    void DrawCaret(const ViewBox& box) override {
        Require(box.width > 0 && box.height == run_.metrics.rowHeight);
    }

  private:
    const Run& run_;
};

void Notice(Run& run) {
    const AccessChanges changes = TakeAccessChanges(run.model);
    Require(ApplyNotice(run.told, changes.removed, changes.insertedFrom, run.text.Held()));
    Require(run.told == run.text.Held());
}

void CheckScrollBar(Run& run, const ViewScrollBar& bar) {
    Require(bar.pageStep == ExpectedPageRows(run));
    Require(bar.pageStep == PageRows(run.model));
    Require(bar.maximum >= 0 && bar.value >= 0 && bar.value <= bar.maximum);
}

// What the host does after each call: takes the requests, checks what they carry, repaints and
// sets its scroll bar.
void Host(Run& run, bool later) {
    const ViewRequests requests = TakeRequests(run.model);
    if (requests.clipboard) Require(*requests.clipboard == ReferenceSelection(run));
    if (requests.primary) Require(*requests.primary == ReferenceSelection(run));
    if (requests.autoscrollMs) Require(*requests.autoscrollMs >= 0);
    Require(requests.focusMove >= -1 && requests.focusMove <= 1);
    // A notice is never dropped, even by a host that leaves the rest for later.
    if (requests.noticeInMs) {
        Require(*requests.noticeInMs >= 0 && *requests.noticeInMs <= kNoticeMs);
        if (*requests.noticeInMs == 0) {
            Notice(run);
        } else {
            Require(run.noticeAtMs < 0);
            run.noticeAtMs = run.nowMs + *requests.noticeInMs;
        }
    }
    CheckText(run);
    if (later) return;
    if (requests.repaint) {
        const std::vector<PaintRow> painted = PaintRows(run.model);
        CheckPainted(run, painted);
        CheckingSurface surface(run);
        Paint(run.model, surface, true, run.nowMs);
        const ViewScrollBar bar = ScrollBarOf(run.model);
        CheckScrollBar(run, bar);
        // At the end of the scroll bar, the end of the text shows.
        if (bar.value == bar.maximum) Require(painted.back().to == HeldLength(run));
    } else if (requests.scrollBar) {
        CheckScrollBar(run, ScrollBarOf(run.model));
    }
}

// Every row of the text, in order, by offsets; the last row of a line with its line break.
std::vector<std::pair<int64_t, int64_t>> AllRows(Run& run) {
    std::vector<std::pair<int64_t, int64_t>> rows;
    const int64_t length = HeldLength(run);
    int64_t offset = 0;
    for (;;) {
        const auto [from, to] = UnitAtOffset(run.model, ReadingUnit::Row, offset);
        Require(from == offset && to >= from && to <= length);
        rows.emplace_back(from, to);
        const bool lineBreak = to > from && run.text.Held()[static_cast<size_t>(to - 1)] == u'\n';
        CheckRowText(run, from, lineBreak ? to - 1 : to);
        if (to == length) {
            // After a final line break the empty last line is a row of its own.
            if (lineBreak) {
                Require(UnitAtOffset(run.model, ReadingUnit::Row, length) ==
                        std::make_pair(length, length));
            }
            if (lineBreak) rows.emplace_back(length, length);
            return rows;
        }
        Require(to > from);
        offset = to;
    }
}

// The units of one kind tile the text: each starts where the one before ended, the first at
// the text's start, the last ending at its end.
void CheckTiling(Run& run, ReadingUnit unit) {
    const int64_t head = run.model.store.Head();
    const int64_t end = run.model.store.End();
    for (int64_t position = head; position < end;) {
        const auto [from, to] = UnitAround(run.model, unit, position);
        Require(from == position && to > from && to <= end);
        position = to;
    }
}

void WholeCheck(Run& run) {
    const std::vector<PaintRow> painted = PaintRows(run.model);
    CheckPainted(run, painted);
    const std::vector<std::pair<int64_t, int64_t>> rows = AllRows(run);
    // With every line laid out, the scroll bar counts rows exactly.
    const ViewScrollBar bar = ScrollBarOf(run.model);
    CheckScrollBar(run, bar);
    const auto total = static_cast<int64_t>(rows.size());
    Require(bar.maximum == std::max<int64_t>(0, total - bar.pageStep));
    const auto top = std::find_if(rows.begin(), rows.end(), [&](const auto& row) {
        return row.first == painted.front().from;
    });
    Require(top != rows.end());
    Require(bar.value == std::min(bar.maximum, top - rows.begin()));
    for (const ReadingUnit unit : {ReadingUnit::Character, ReadingUnit::Word, ReadingUnit::Row,
                                   ReadingUnit::Line, ReadingUnit::Document}) {
        CheckTiling(run, unit);
    }
    if (rows.size() <= kMostRowsForPages) CheckTiling(run, ReadingUnit::Page);
    CheckText(run);
}

// What assistive technology asks at one place: the unit around it, moves by units, words,
// lines and rows, boxes and the offset at a point.
void Access(Run& run, ReadingUnit unit, int64_t offset, double x, double y) {
    const int64_t length = HeldLength(run);
    const int64_t head = run.model.store.Head();
    const int64_t end = run.model.store.End();
    const int64_t position = head + std::clamp<int64_t>(offset, 0, length);
    const auto [from, to] = UnitAround(run.model, unit, position);
    Require(head <= from && from <= position && to <= end);
    Require(position < end ? position < to : to == end);
    if (from < to && to < end) {
        // From a unit's start, one unit on is its end, and one back is its start again.
        int64_t moving = from;
        Require(MoveByUnits(run.model, unit, moving, 1) == 1 && moving == to);
        Require(MoveByUnits(run.model, unit, moving, -1) == -1 && moving == from);
    }
    int64_t moving = position;
    const int64_t moved = MoveByUnits(run.model, unit, moving, 3);
    Require(moved >= 0 && moved <= 3 && moving >= head && moving <= end);
    Require(moved == 3 || moving == end);

    for (const ReadingUnit each : {ReadingUnit::WordAlone, ReadingUnit::Line, ReadingUnit::Row}) {
        const auto [start, stop] = UnitAtOffset(run.model, each, offset);
        Require(0 <= start && start <= stop && stop <= length);
    }
    const int64_t line = LineOf(run.model, offset);
    Require(line >= 0 && line < run.model.store.LineCount());
    const std::u16string_view held = run.text.Held();
    size_t lineStart = 0;
    for (int64_t i = 0; i < line; ++i) lineStart = held.find(u'\n', lineStart) + 1;
    const size_t lineEnd = std::min(held.find(u'\n', lineStart), held.size());
    Require(LineText(run.model, line) == held.substr(lineStart, lineEnd - lineStart));

    const ViewBox character = CharacterBox(run.model, offset);
    const ViewBox caret = CaretBox(run.model, offset);
    Require(character.width >= 0 && caret.width >= 0);
    const int64_t at = OffsetAt(run.model, x, y);
    Require(at >= 0 && at <= length);
}

void Apply(Run& run, Operation operation, Bytes& in) {
    ViewModel& model = run.model;
    switch (operation) {
        case kAppend: {
            std::u16string text(in.Next(), u'\n');
            for (char16_t& c : text) {
                if (const uint8_t byte = in.Next()) c = byte;
            }
            Append(model, text);
            ReferenceAppend(run.text, text);
            break;
        }
        case kAppendLong: {
            const uint8_t byte = in.Next();
            std::u16string text((in.Next() + 1u) * 16, byte == 0 ? u'x' : char16_t{byte});
            if (in.Next() & 1) text += u'\n';
            Append(model, text);
            ReferenceAppend(run.text, text);
            break;
        }
        case kAppendLines: {
            const std::string& prefix = kPrefixes[in.Next() % std::size(kPrefixes)];
            std::string text;
            std::vector<uint32_t> ends;
            std::string whole;
            for (int lines = in.Next() % 6; lines > 0; --lines) {
                std::string line(in.Next() % 24, 'x');
                for (char& c : line) {
                    if (const uint8_t byte = in.Next(); byte != 0 && byte != '\n')
                        c = static_cast<char>(byte);
                }
                text += line;
                ends.push_back(static_cast<uint32_t>(text.size()));
                whole += prefix + line + '\n';
            }
            AppendLines(model, prefix, text, ends.data(), ends.size());
            std::u16string widened(whole.size(), u' ');
            std::transform(whole.begin(), whole.end(), widened.begin(),
                           [](char c) { return static_cast<unsigned char>(c); });
            ReferenceAppend(run.text, widened);
            break;
        }
        case kFlush:
            FlushAppends(model);
            break;
        case kClear:
            Replace(model, 0, -1, u"");
            ReferenceReplace(run.text, 0, -1, u"");
            break;
        case kReplace: {
            const int64_t offset = OffsetFrom(run, in.Next());
            const int64_t length = in.Signed();
            std::u16string text(in.Next() % 8, u'\n');
            for (char16_t& c : text) {
                if (const uint8_t byte = in.Next()) c = byte;
            }
            Replace(model, offset, length, text);
            ReferenceReplace(run.text, offset, length, text);
            break;
        }
        case kResize: {
            const double width = in.Next() * 2.0;
            SetViewSize(model, width, in.Next() * 2.0);
            break;
        }
        case kMetrics:
            run.metrics = MetricsSet(in.Next());
            Require(SetMetrics(model, ModelMetrics(run.metrics)));
            break;
        case kKey: {
            const auto key =
                static_cast<ViewKey>(in.Next() % (static_cast<int>(ViewKey::Other) + 1));
            Require(KeyPress(model, key, in.Next() % 16));
            break;
        }
        case kPress: {
            const auto button = static_cast<PointerButton>(in.Next() % 3);
            const double x = CoordinateFrom(model.viewWidth, in.Next());
            const double y = CoordinateFrom(model.viewHeight, in.Next());
            const uint8_t clicks = in.Next();
            if (clicks & 4) {
                PointerPressed(model, button, x, y, in.Next() % 16, run.nowMs, (clicks & 1) != 0);
            } else {
                PointerDown(model, button, x, y, 1 + clicks % 3, in.Next() % 16);
            }
            break;
        }
        case kMove: {
            const double x = CoordinateFrom(model.viewWidth, in.Next());
            const double y = (in.Next() - 64.0) * 4;
            PointerMove(model, x, y);
            break;
        }
        case kRelease: {
            const auto button = static_cast<PointerButton>(in.Next() % 3);
            const double x = CoordinateFrom(model.viewWidth, in.Next());
            PointerUp(model, button, x, CoordinateFrom(model.viewHeight, in.Next()));
            break;
        }
        case kWheel:
            WheelTurned(model, in.Signed() * (kWheelNotch / 8), run.wheelRows);
            break;
        case kScrollBar: {
            const ViewScrollBar bar = ScrollBarOf(model);
            ScrollBarMoved(model, Bar::Vertical,
                           static_cast<double>(in.Next() * (bar.maximum + 4) / 255 - 2));
            break;
        }
        case kScrollStep: {
            const uint8_t byte = in.Next();
            ScrollByStep(model, (byte & 8) ? Bar::Horizontal : Bar::Vertical,
                         static_cast<ScrollStep>(byte % 6));
            break;
        }
        case kAccess: {
            const auto unit =
                static_cast<ReadingUnit>(in.Next() % (static_cast<int>(ReadingUnit::Document) + 1));
            const int64_t offset = OffsetFrom(run, in.Next());
            const double x = CoordinateFrom(model.viewWidth, in.Next());
            Access(run, unit, offset, x, CoordinateFrom(model.viewHeight, in.Next()));
            break;
        }
        case kTime:
            for (int ticks = in.Next() % 8; ticks > 0; --ticks) AutoscrollTick(model);
            run.nowMs += in.Next() * 8;
            if (run.noticeAtMs >= 0 && run.nowMs >= run.noticeAtMs) {
                run.noticeAtMs = -1;
                NoticeTimeUp(model, run.nowMs);
            } else {
                Notice(run);
            }
            break;
        case kCopy:
            CopySelection(model);
            break;
        case kSelect: {
            const int64_t anchor = OffsetFrom(run, in.Next());
            Select(model, anchor, OffsetFrom(run, in.Next()));
            break;
        }
        case kShowOffset:
            ShowOffset(model, OffsetFrom(run, in.Next()));
            break;
        case kWholeCheck:
            WholeCheck(run);
            break;
        case kScrollSideways:
            ScrollBarMoved(model, Bar::Horizontal, in.Next() * 4.0);
            Require(WidestRow(model) >= 2 * kViewMargin);
            break;
        case kOperations:
            break;
    }
}

void RunInput(const uint8_t* data, size_t size) {
    Bytes in(data, size);
    const uint8_t setup = in.Next();
    Run run(kCapacities[(setup >> 1) % 8], (setup & 1) == 0);
    run.wholeChecks = (setup & 16) != 0;
    run.wheelRows = kWheelRows[(setup >> 5) % 4];
    Require(SetMetrics(run.model, ModelMetrics(run.metrics)));
    SetViewSize(run.model, kStartWidth, kStartHeight);
    Host(run, false);
    while (!in.Done()) {
        const uint8_t code = in.Next();
        Apply(run, static_cast<Operation>(code % kOperations), in);
        Host(run, (code & 0x80) != 0);
        if (run.wholeChecks) WholeCheck(run);
    }
    WholeCheck(run);
    Notice(run);
}

}  // namespace

}  // namespace view

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    view::RunInput(data, size);
    return 0;
}
