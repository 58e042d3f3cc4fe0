// Frame times of a full text area: the area is filled to its cap with display lines, then
// scrolled page by page from the end to the top and back with Page Up and Page Down, and the
// window is resized back and forth. A frame runs from sending the key (or resizing) until
// the area (or the window) has been repainted and the window system's pending events are
// done; beside each, the main thread's CPU time in it. The text area is reached only as a widget,
// so the stage works with whatever widget the area has: the key goes to the widget itself, and the
// scroll bar found among its children tells when the top and the end have been reached.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWidget>
#include <functional>
#include <set>
#include <string_view>
#include <vector>

#include "app/main_window.h"
#include "bench/monotonic.h"
#include "bench/process_usage.h"
#include "bench/program_in_process.h"
#include "bench/results.h"
#include "bench/sender.h"
#include "bench/stages.h"
#include "bench/statistics.h"
#include "platform/gui/qt/testing/qt_access.h"
#include "platform/gui/text_area.h"

namespace {

constexpr uint64_t kLinesPerAppend = 1'000;
// Without a scroll bar to tell where the view is, this many pages each way.
constexpr int kPagesWithoutBar = 2'500;
constexpr int kMostPages = 10'000;
constexpr int32_t kSettleMs = 500;
// Window sizes to resize to in turn, from the start-up size.
constexpr int kSizes[][2] = {{800, 900}, {480, 640}, {640, 480},  {400, 700},
                             {960, 600}, {520, 640}, {1200, 900}, {480, 640}};
constexpr int kResizeRounds = 3;

// Fills the text area with display lines from sender 0 until it has reached its cap.
void Fill() {
    const Text prefix = u"[From 127.0.0.1]\t";
    char message[kLineBytes];
    uint64_t seq = 0;
    while (seq * kDisplayLineChars < kTextAreaLimit + kLinesPerAppend * kDisplayLineChars) {
        Text text;
        for (uint64_t i = 0; i < kLinesPerAppend; ++i, ++seq) {
            FormatLine(message, 0, seq, 0);
            text += prefix + Latin1Text(std::string_view(message, kLineBytes));
        }
        AddText(textArea, text);
        QCoreApplication::processEvents();
    }
}

// The visible vertical scroll bar among the widget's descendants, or null.
QScrollBar* VerticalBar(QWidget* widget) {
    for (QScrollBar* bar : widget->findChildren<QScrollBar*>()) {
        if (bar->orientation() == Qt::Vertical && bar->isVisible()) return bar;
    }
    return nullptr;
}

// The times of frames: as the clock saw them, and the main thread's CPU time in them, which
// on a shared machine tells the work from the waits for a core.
struct Frames {
    std::vector<double> ms;
    std::vector<double> cpuMs;

    void Add(const Frames& more) {
        ms.insert(ms.end(), more.ms.begin(), more.ms.end());
        cpuMs.insert(cpuMs.end(), more.cpuMs.begin(), more.cpuMs.end());
    }

    // Records the frames' count, p50, p99 and largest under "frames_<name>_...".
    void Record(const std::string& name) const {
        const std::string key = "frames_" + name;
        ::Record(key + "_count", static_cast<double>(ms.size()));
        ::Record(key + "_p50_ms", Percentile(ms, 50));
        ::Record(key + "_p99_ms", Percentile(ms, 99));
        ::Record(key + "_max_ms", Largest(ms));
        ::Record(key + "_cpu_p99_ms", Percentile(cpuMs, 99));
        ::Record(key + "_cpu_max_ms", Largest(cpuMs));
    }
};

// Times one frame: step(), then a repaint of widget and the pending events.
void Frame(QWidget* widget, const std::function<void()>& step, Frames& frames) {
    const int64_t cpuBefore = CallingThreadCpuNs();
    const int64_t start = NowNs();
    step();
    widget->repaint();
    QCoreApplication::processEvents();
    frames.ms.push_back(NsToMs(NowNs() - start));
    frames.cpuMs.push_back(NsToMs(CallingThreadCpuNs() - cpuBefore));
}

// Pages with key until the bar is at its top (Page Up) or its end (Page Down), or for
// kPagesWithoutBar pages without a bar; returns the frame times.
Frames Page(QWidget* widget, QScrollBar* bar, Qt::Key key) {
    Frames frames;
    const auto done = [&] {
        const size_t count = frames.ms.size();
        if (bar == nullptr) return count >= kPagesWithoutBar;
        return (key == Qt::Key_PageUp ? bar->value() <= bar->minimum()
                                      : bar->value() >= bar->maximum()) ||
               count >= kMostPages;
    };
    while (!done()) {
        Frame(
            widget,
            [widget, key] {
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
                QCoreApplication::sendEvent(widget, &press);
                QCoreApplication::sendEvent(widget, &release);
            },
            frames);
    }
    return frames;
}

}  // namespace

int FramesStage() {
    if (StartProgram() == 0) return 1;
    Fill();
    RunEventLoopUntil([] { return false; }, kSettleMs);
    QWidget* area = GadgetWidget(textArea);
    QWidget* top = GadgetWidget(window);
    area->setFocus(Qt::OtherFocusReason);
    QScrollBar* bar = VerticalBar(area);
    Record("frames_chars", static_cast<double>(TextAreaLength()));

    Frames scroll = Page(area, bar, Qt::Key_PageUp);
    const bool reachedTop = bar == nullptr || bar->value() <= bar->minimum();
    const Frames down = Page(area, bar, Qt::Key_PageDown);
    scroll.Add(down);
    Record("frames_scroll_complete", reachedTop && !down.ms.empty() ? 1 : 0);
    scroll.Record("scroll");

    Frames resize;
    std::set<int> widths;  // Of the text area after each resize: proof that it followed.
    for (int round = 0; round < kResizeRounds; ++round) {
        for (const auto& size : kSizes) {
            Frame(
                top, [top, &size] { top->resize(size[0], size[1]); }, resize);
            widths.insert(area->width());
        }
    }
    resize.Record("resize");
    Record("frames_resize_area_widths", static_cast<double>(widths.size()));
    EndBenchmark();
}
